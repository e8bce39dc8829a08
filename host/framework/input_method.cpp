// The web view's input-method context. It wraps GTK's own input-method context (IBus, Fcitx or the
// simple one, as GTK_IM_MODULE chooses) and adds what the web view's built-in one cannot: the
// vertical-writing hint while the page reports that the focused field writes vertically.
//
// Under --automation with QRL_IME=scripted it is a small test input method instead: romaji typed
// become a hiragana preedit, Space converts through a tiny dictionary, Enter commits, Escape
// cancels, F2 commits without ending the preedit, digits pass through while composing, and a
// letter typed while a conversion shows commits it and starts a new preedit. It goes through
// WebKit's own composition path, so the page sees the engine's real composition events.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>

#include "core/session.h"
#include "framework/native.h"

namespace {

// GObject allocates this as raw zeroed memory and runs no C++ constructors, so the strings are
// pointers that init creates and finalize deletes. The parent must stay the first member, because
// GObject casts between the two types by address.
struct QrlImContext {
  WebKitInputMethodContext parent;
  GtkIMContext* gtk;  // null when scripted
  GtkWidget* widget;
  // The value last passed to GTK, not the live flag; filter_key_event compares the two to notice a
  // change.
  bool vertical;
  // Scripted mode.
  std::string* romaji;
  // The preedit text that get_preedit reports. Empty means nothing is being composed, while romaji
  // keeps the letters it was made from.
  std::string* shown;
  // Set once Space has been pressed, so that the next letter commits the result instead of
  // extending it.
  bool converted;
};

struct QrlImContextClass {
  WebKitInputMethodContextClass parent_class;
};

G_DEFINE_TYPE(QrlImContext, qrl_im_context, WEBKIT_TYPE_INPUT_METHOD_CONTEXT)

#define QRL_IM_CONTEXT(o) (reinterpret_cast<QrlImContext*>(o))

GtkInputPurpose gtk_purpose(WebKitInputPurpose p) {
  // Purposes without a case here are treated as free-form text.
  switch (p) {
    case WEBKIT_INPUT_PURPOSE_DIGITS: return GTK_INPUT_PURPOSE_DIGITS;
    case WEBKIT_INPUT_PURPOSE_NUMBER: return GTK_INPUT_PURPOSE_NUMBER;
    case WEBKIT_INPUT_PURPOSE_PHONE: return GTK_INPUT_PURPOSE_PHONE;
    case WEBKIT_INPUT_PURPOSE_URL: return GTK_INPUT_PURPOSE_URL;
    case WEBKIT_INPUT_PURPOSE_EMAIL: return GTK_INPUT_PURPOSE_EMAIL;
    case WEBKIT_INPUT_PURPOSE_PASSWORD: return GTK_INPUT_PURPOSE_PASSWORD;
    default: return GTK_INPUT_PURPOSE_FREE_FORM;
  }
}

// Hints and purpose follow the page's field, plus vertical writing while the flag is on.
void sync_content_type(QrlImContext* self) {
  if (!self->gtk) return;
  auto* ctx = WEBKIT_INPUT_METHOD_CONTEXT(self);
  const unsigned hints = webkit_input_method_context_get_input_hints(ctx);
  // Built up from nothing each time, so a hint the previous field had and this one lacks is
  // cleared when the property is written.
  unsigned g = GTK_INPUT_HINT_NONE;
  if (hints & WEBKIT_INPUT_HINT_SPELLCHECK) g |= GTK_INPUT_HINT_SPELLCHECK;
  if (hints & WEBKIT_INPUT_HINT_LOWERCASE) g |= GTK_INPUT_HINT_LOWERCASE;
  if (hints & WEBKIT_INPUT_HINT_UPPERCASE_CHARS) g |= GTK_INPUT_HINT_UPPERCASE_CHARS;
  if (hints & WEBKIT_INPUT_HINT_UPPERCASE_WORDS) g |= GTK_INPUT_HINT_UPPERCASE_WORDS;
  if (hints & WEBKIT_INPUT_HINT_UPPERCASE_SENTENCES) g |= GTK_INPUT_HINT_UPPERCASE_SENTENCES;
  if (hints & WEBKIT_INPUT_HINT_INHIBIT_OSK) g |= GTK_INPUT_HINT_INHIBIT_OSK;
  self->vertical = qrl::vertical_ime();
  if (self->vertical) g |= GTK_INPUT_HINT_VERTICAL_WRITING;
  g_object_set(self->gtk, "input-hints", static_cast<GtkInputHints>(g), "input-purpose",
               gtk_purpose(webkit_input_method_context_get_input_purpose(ctx)), nullptr);
}

// ---- Scripted test input method ----

const char* const kKana[][2] = {
    {"kya", "きゃ"}, {"sha", "しゃ"}, {"cha", "ちゃ"}, {"nn", "ん"}, {"ka", "か"}, {"ki", "き"}, {"ku", "く"},
    {"ke", "け"},    {"ko", "こ"},    {"sa", "さ"},    {"shi", "し"}, {"su", "す"}, {"se", "せ"}, {"so", "そ"},
    {"ta", "た"},    {"chi", "ち"},   {"tsu", "つ"},   {"te", "て"}, {"to", "と"}, {"na", "な"}, {"ni", "に"},
    {"nu", "ぬ"},    {"ne", "ね"},    {"no", "の"},    {"ha", "は"}, {"hi", "ひ"}, {"fu", "ふ"}, {"he", "へ"},
    {"ho", "ほ"},    {"ma", "ま"},    {"mi", "み"},    {"mu", "む"}, {"me", "め"}, {"mo", "も"}, {"ya", "や"},
    {"yu", "ゆ"},    {"yo", "よ"},    {"ra", "ら"},    {"ri", "り"}, {"ru", "る"}, {"re", "れ"}, {"ro", "ろ"},
    {"wa", "わ"},    {"ga", "が"},    {"gi", "ぎ"},    {"gu", "ぐ"}, {"ge", "げ"}, {"go", "ご"}, {"ji", "じ"},
    {"da", "だ"},    {"de", "で"},    {"do", "ど"},    {"ba", "ば"}, {"bu", "ぶ"}, {"a", "あ"},  {"i", "い"},
    {"u", "う"},     {"e", "え"},     {"o", "お"},
};

// Keys are spelled exactly as to_kana writes them, because Space compares the whole preedit with
// them.
const char* const kDictionary[][2] = {
    {"にほんご", "日本語"}, {"かんじ", "漢字"}, {"たろう", "太郎"}, {"はなこ", "花子"}, {"へや", "部屋"},
};

// Converts from left to right and is run again over all the letters after each change. For
// nihongo, ni gives に, ho gives ほ, the n before g gives ん and go gives ご, which makes にほんご.
std::string to_kana(const std::string& romaji) {
  std::string out;
  size_t i = 0;
  while (i < romaji.size()) {
    // n before another consonant is ん, as in nihongo.
    if (romaji[i] == 'n' && i + 1 < romaji.size() && !std::strchr("aiueoyn", romaji[i + 1])) {
      out += "ん";
      i++;
      continue;
    }
    bool matched = false;
    // No spelling in the table is the beginning of another, so the first match is the only one and
    // the order of the rows does not matter.
    for (const auto& [latin, kana] : kKana) {
      const size_t n = std::strlen(latin);
      if (romaji.compare(i, n, latin) == 0) {
        out += kana;
        i += n;
        matched = true;
        break;
      }
    }
    // A letter that completes nothing yet is shown as typed: k stays k until a follows and the
    // pair becomes か. Taking one character here also guarantees that the loop ends.
    if (!matched) out += romaji[i++];
  }
  return out;
}

// The text has to be stored before the signal goes out, because a listener fetches it through
// get_preedit.
void scripted_show(QrlImContext* self, std::string text) {
  *self->shown = std::move(text);
  g_signal_emit_by_name(self, "preedit-changed");
}

void scripted_finish(QrlImContext* self, bool commit, bool end) {
  // Copied first, since the state is cleared before any signal is sent: a listener that asks for
  // the preedit during the commit then gets an empty one.
  const std::string text = *self->shown;
  self->romaji->clear();
  self->shown->clear();
  self->converted = false;
  // A commit carries the text with it; a cancel only announces that the preedit is now empty.
  if (commit) g_signal_emit_by_name(self, "committed", text.c_str());
  else g_signal_emit_by_name(self, "preedit-changed");
  if (end) g_signal_emit_by_name(self, "preedit-finished");
}

// Returns TRUE when the key was used up by the composition and FALSE when it should go on to the
// page as an ordinary key.
gboolean scripted_key(QrlImContext* self, GdkEventKey* event) {
  if (event->type != GDK_KEY_PRESS) return FALSE;
  // Shortcuts with Ctrl or Alt are left alone, even during a composition.
  if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return FALSE;
  const guint key = event->keyval;
  const bool composing = !self->shown->empty();
  if (key >= GDK_KEY_a && key <= GDK_KEY_z) {
    if (self->converted) {
      // Like IBus with Mozc: the commit comes with the key, the new preedit a few ms later.
      scripted_finish(self, true, true);
      *self->romaji += static_cast<char>(key);
      // The timer holds its own reference, so the context is still alive when it fires even if the
      // view has dropped it in the meantime. The callback releases that reference as its last
      // step.
      g_object_ref(self);
      g_timeout_add(6, +[](gpointer data) -> gboolean {
        auto* s = QRL_IM_CONTEXT(data);
        g_signal_emit_by_name(s, "preedit-started");
        scripted_show(s, to_kana(*s->romaji));
        g_object_unref(s);
        return G_SOURCE_REMOVE;
      }, self);
      return TRUE;
    }
    // Only the first letter of a composition announces a start; later ones just change the text.
    if (self->shown->empty()) g_signal_emit_by_name(self, "preedit-started");
    *self->romaji += static_cast<char>(key);
    scripted_show(self, to_kana(*self->romaji));
    return TRUE;
  }
  // With no preedit, Space, Enter, Escape and the other keys below keep their normal meaning in
  // the page.
  if (!composing) return FALSE;
  switch (key) {
    case GDK_KEY_space: {
      std::string result = *self->shown;
      // The whole preedit must equal a reading: にほんご becomes 日本語. Text without an entry stays as
      // it is but still counts as converted, and a second Space finds no reading and changes
      // nothing.
      for (const auto& [reading, word] : kDictionary)
        if (result == reading) result = word;
      self->converted = true;
      scripted_show(self, result);
      return TRUE;
    }
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: scripted_finish(self, true, true); return TRUE;
    case GDK_KEY_Escape: scripted_finish(self, false, true); return TRUE;
    case GDK_KEY_F2: {
      // Commits without ending the preedit, as some input methods do.
      const std::string text = *self->shown;
      // Unlike scripted_finish, this sends no preedit-finished. As the preedit is now empty, the
      // next letter sends preedit-started again.
      self->romaji->clear();
      self->shown->clear();
      self->converted = false;
      g_signal_emit_by_name(self, "committed", text.c_str());
      return TRUE;
    }
    case GDK_KEY_BackSpace:
      // Removes one typed letter, not one kana: か, typed as ka, goes back to k. Removing the last
      // letter cancels the composition.
      if (!self->romaji->empty()) self->romaji->pop_back();
      if (self->romaji->empty()) scripted_finish(self, false, true);
      else scripted_show(self, to_kana(*self->romaji));
      return TRUE;
    default: return FALSE;  // passed through while the preedit stays
  }
}

// ---- Class ----

void qrl_im_context_init(QrlImContext* self) {
  self->gtk = nullptr;
  self->widget = nullptr;
  self->vertical = false;
  // Created in both modes, so the finalizer can delete them without asking which mode was used.
  self->romaji = new std::string;
  self->shown = new std::string;
  self->converted = false;
}

void qrl_im_context_finalize(GObject* object) {
  auto* self = QRL_IM_CONTEXT(object);
  if (self->gtk) {
    // Something else may still hold a reference to the GTK context, so the handlers pointing at
    // this object have to go before it does.
    g_signal_handlers_disconnect_by_data(self->gtk, self);
    g_object_unref(self->gtk);
  }
  delete self->romaji;
  delete self->shown;
  // The parent's finalizer runs last, because it tears down the part of the object this one is
  // built on.
  G_OBJECT_CLASS(qrl_im_context_parent_class)->finalize(object);
}

void set_enable_preedit(WebKitInputMethodContext* ctx, gboolean enabled) {
  auto* self = QRL_IM_CONTEXT(ctx);
  if (self->gtk) gtk_im_context_set_use_preedit(self->gtk, enabled);
}

void get_preedit(WebKitInputMethodContext* ctx, gchar** text, GList** underlines, guint* cursor) {
  auto* self = QRL_IM_CONTEXT(ctx);
  if (!self->gtk) {
    // Counted in characters, not bytes: か is three bytes but one character. The one underline
    // spans the whole text and the cursor sits at its end.
    const glong chars = g_utf8_strlen(self->shown->c_str(), -1);
    if (text) *text = g_strdup(self->shown->c_str());
    if (underlines)
      *underlines = chars > 0 ? g_list_append(nullptr, webkit_input_method_underline_new(0, chars)) : nullptr;
    if (cursor) *cursor = static_cast<guint>(chars);
    return;
  }
  gchar* str = nullptr;
  PangoAttrList* attrs = nullptr;
  gint pos = 0;
  // The string and the attribute list belong to this function afterwards. The list is released
  // below, and the string is either handed to the caller or freed.
  gtk_im_context_get_preedit_string(self->gtk, &str, &attrs, &pos);
  GList* list = nullptr;
  if (underlines && attrs && str) {
    // One underline per attribute run, so the clauses of a conversion stay apart.
    PangoAttrIterator* it = pango_attr_list_get_iterator(attrs);
    do {
      gint start = 0, end = 0;
      // Pango gives byte offsets, and the last run may reach far past the text, hence the clamp to
      // its length.
      pango_attr_iterator_range(it, &start, &end);
      const gint len = static_cast<gint>(std::strlen(str));
      if (end > len) end = len;
      // In a do-while loop, continue still evaluates the condition, so the iterator moves on and
      // skipped runs cannot stall the loop.
      if (end <= start) continue;
      // A run with neither underline nor background carries no mark worth passing on.
      if (!pango_attr_iterator_get(it, PANGO_ATTR_UNDERLINE) && !pango_attr_iterator_get(it, PANGO_ATTR_BACKGROUND))
        continue;
      // WebKit wants character offsets. For a run over the second kana of かな, bytes 3 to 6 become
      // characters 1 to 2.
      auto* u = webkit_input_method_underline_new(static_cast<guint>(g_utf8_pointer_to_offset(str, str + start)),
                                                  static_cast<guint>(g_utf8_pointer_to_offset(str, str + end)));
      list = g_list_append(list, u);
    } while (pango_attr_iterator_next(it));
    pango_attr_iterator_destroy(it);
  }
  if (underlines) *underlines = list;
  if (attrs) pango_attr_list_unref(attrs);
  if (cursor) *cursor = static_cast<guint>(pos);
  if (text) *text = str;
  else g_free(str);
}

gboolean filter_key_event(WebKitInputMethodContext* ctx, GdkEventKey* event) {
  auto* self = QRL_IM_CONTEXT(ctx);
  if (!self->gtk) return scripted_key(self, event);
  // The flag can change while the field keeps the focus, so it is checked on each key, and the
  // hints are resent only if it differs from the value last sent.
  if (self->vertical != qrl::vertical_ime()) sync_content_type(self);
  return gtk_im_context_filter_keypress(self->gtk, event);
}

void notify_focus_in(WebKitInputMethodContext* ctx) {
  auto* self = QRL_IM_CONTEXT(ctx);
  if (!self->gtk) return;
  // An unrealized widget has no GdkWindow to hand over yet.
  if (self->widget && gtk_widget_get_realized(self->widget))
    gtk_im_context_set_client_window(self->gtk, gtk_widget_get_window(self->widget));
  // Sent before the focus, so the input method already knows the kind of field when it becomes
  // active.
  sync_content_type(self);
  gtk_im_context_focus_in(self->gtk);
}

void notify_focus_out(WebKitInputMethodContext* ctx) {
  auto* self = QRL_IM_CONTEXT(ctx);
  if (self->gtk) gtk_im_context_focus_out(self->gtk);
}

void notify_cursor_area(WebKitInputMethodContext* ctx, int x, int y, int width, int height) {
  auto* self = QRL_IM_CONTEXT(ctx);
  if (!self->gtk) return;
  GdkRectangle rect{x, y, width, height};
  gtk_im_context_set_cursor_location(self->gtk, &rect);
}

void notify_surrounding(WebKitInputMethodContext* ctx, const gchar* text, guint length, guint cursor, guint) {
  auto* self = QRL_IM_CONTEXT(ctx);
  // The unnamed last argument is dropped; this GTK call takes only a cursor position.
  if (self->gtk) gtk_im_context_set_surrounding(self->gtk, text, static_cast<gint>(length), static_cast<gint>(cursor));
}

void reset(WebKitInputMethodContext* ctx) {
  auto* self = QRL_IM_CONTEXT(ctx);
  // The scripted method discards its preedit and commits nothing. Without a preedit it stays
  // silent, so the page gets no stray end of composition.
  if (self->gtk) gtk_im_context_reset(self->gtk);
  else if (!self->shown->empty()) scripted_finish(self, false, true);
}

// Replaces the virtual functions through which WebKit drives the context. The two modes share
// them, and each tells the modes apart by whether the GTK context is null.
void qrl_im_context_class_init(QrlImContextClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = qrl_im_context_finalize;
  auto* c = WEBKIT_INPUT_METHOD_CONTEXT_CLASS(klass);
  c->set_enable_preedit = set_enable_preedit;
  c->get_preedit = get_preedit;
  c->filter_key_event = filter_key_event;
  c->notify_focus_in = notify_focus_in;
  c->notify_focus_out = notify_focus_out;
  c->notify_cursor_area = notify_cursor_area;
  c->notify_surrounding = notify_surrounding;
  c->reset = reset;
}

// Passes GTK's signals on under WebKit's names. The handlers get this object as their data, which
// is what the finalizer uses to disconnect them.
void connect_gtk(QrlImContext* self) {
  g_signal_connect_swapped(self->gtk, "preedit-start", G_CALLBACK(+[](QrlImContext* s) {
                             g_signal_emit_by_name(s, "preedit-started");
                           }), self);
  g_signal_connect_swapped(self->gtk, "preedit-changed", G_CALLBACK(+[](QrlImContext* s) {
                             g_signal_emit_by_name(s, "preedit-changed");
                           }), self);
  g_signal_connect_swapped(self->gtk, "preedit-end", G_CALLBACK(+[](QrlImContext* s) {
                             g_signal_emit_by_name(s, "preedit-finished");
                           }), self);
  g_signal_connect(self->gtk, "commit", G_CALLBACK(+[](GtkIMContext*, const char* text, QrlImContext* s) {
                     g_signal_emit_by_name(s, "committed", text);
                   }), self);
  g_signal_connect(self->gtk, "delete-surrounding",
                   G_CALLBACK(+[](GtkIMContext*, gint offset, gint n, QrlImContext* s) -> gboolean {
                     // GTK takes TRUE as a sign that the request was handled.
                     g_signal_emit_by_name(s, "delete-surrounding", offset, static_cast<guint>(n));
                     return TRUE;
                   }),
                   self);
}

}  // namespace

namespace qrl::fw {

void install_input_method(WebKitWebView* view, bool automation) {
  auto* self = QRL_IM_CONTEXT(g_object_new(qrl_im_context_get_type(), nullptr));
  const char* mode = g_getenv("QRL_IME");
  // The variable has no effect without the automation flag, so a normal run gets the real input
  // method whatever the environment says.
  const bool scripted = automation && mode && std::strcmp(mode, "scripted") == 0;
  if (!scripted) {
    self->gtk = gtk_im_multicontext_new();
    self->widget = GTK_WIDGET(view);
    connect_gtk(self);
  }
  webkit_web_view_set_input_method_context(view, WEBKIT_INPUT_METHOD_CONTEXT(self));
  // The view keeps its own reference, so the one from g_object_new is given up here and the
  // context lives as long as the view uses it.
  g_object_unref(self);
}

}  // namespace qrl::fw
