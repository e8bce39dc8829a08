/*
 * Prints a window's page to a PDF in a temporary directory and returns the bytes. The caller posts
 * start_print() to the main thread and waits on a shared Outcome; WebKit's signals lead to
 * finish(), which sends the answer and cleans up. The caller must not be the main thread, as the
 * print cannot proceed while that thread is blocked. A timeout ends only the wait: the job runs on
 * and still removes its files.
 */
#include "framework/pdf_render.h"

#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include <glib/gstdio.h>

#include "framework/native.h"

namespace qrl::fw {

namespace {

// Handed from the main thread to the waiting worker; the first answer wins.
struct Outcome {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<Result<std::string>> result;

  void send(Result<std::string> r) {
    std::lock_guard lock(mutex);
    if (!result) result = std::move(r);
    ready.notify_all();
  }
};

// One print job on the main thread, from print() to "finished".
struct PrintRun {
  // Shared with the waiting caller, so sending still works after that caller has timed out and
  // left.
  std::shared_ptr<Outcome> outcome;
  std::string dir;
  std::string file;
  std::optional<std::string> error;
  // An owned reference, dropped in finish().
  WebKitPrintOperation* op = nullptr;
};

// The mark on the content manager keeps repeated prints from adding the sheet again.
void ensure_print_style(WebKitWebView* view, const std::string& style) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  if (style.empty() || g_object_get_data(G_OBJECT(content), "qrl-sheet-print-style")) return;
  WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(
      style.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(content, sheet);
  webkit_user_style_sheet_unref(sheet);
  g_object_set_data(G_OBJECT(content), "qrl-sheet-print-style", GINT_TO_POINTER(1));
}

// A file that cannot be opened gives nullopt; an empty one gives an empty string.
std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void finish(PrintRun* run) {
  if (run->error) {
    run->outcome->send(Error{"printing the sheets failed: " + *run->error});
  } else if (auto bytes = read_file(run->file)) {
    run->outcome->send(std::move(*bytes));
  } else {
    run->outcome->send(Error{"printing the sheets wrote no document"});
  }
  // The file goes first, because g_rmdir removes only an empty directory.
  g_remove(run->file.c_str());
  g_rmdir(run->dir.c_str());
  g_object_unref(run->op);
  delete run;
}

// Runs on the main thread.
void start_print(App& app, const std::string& label, const PrintToPdf& job, std::shared_ptr<Outcome> outcome) {
  // Looked up when the job runs, since the window may have closed after it was posted.
  Window* window = app.window(label);
  if (!window) {
    outcome->send(Error{"window \"" + label + "\" not found"});
    return;
  }
  WebKitWebView* view = native_web_view(*window);
  ensure_print_style(view, job.style_sheet);

  GError* err = nullptr;
  gchar* dir = g_dir_make_tmp("qrl-print-XXXXXX", &err);
  if (!dir) {
    outcome->send(Error{err->message});
    g_error_free(err);
    return;
  }
  // `outcome` is empty after this move; from here the answer goes through the run, which finish()
  // deletes.
  auto* run = new PrintRun{std::move(outcome), dir, std::string(dir) + "/sheets.pdf", std::nullopt, nullptr};
  g_free(dir);
  // A relative output address would silently write ./output.pdf: always an absolute file URI.
  gchar* uri = g_filename_to_uri(run->file.c_str(), nullptr, nullptr);

  GtkPaperSize* paper =
      gtk_paper_size_new_custom("qrl-sheet", "Sheet", job.paper_width_mm, job.paper_height_mm, GTK_UNIT_MM);
  GtkPageSetup* setup = gtk_page_setup_new();
  gtk_page_setup_set_paper_size(setup, paper);
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_top_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup, 0, GTK_UNIT_MM);

  GtkPrintSettings* settings = gtk_print_settings_new();
  // The file printer goes by its translated name.
  gtk_print_settings_set_printer(settings, g_dgettext("gtk30", "Print to File"));
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  gtk_print_settings_set_paper_size(settings, paper);
  gtk_print_settings_set_print_pages(settings, GTK_PRINT_PAGES_ALL);
  g_free(uri);

  run->op = webkit_print_operation_new(view);
  webkit_print_operation_set_page_setup(run->op, setup);
  webkit_print_operation_set_print_settings(run->op, settings);
  g_object_unref(settings);
  g_object_unref(setup);
  gtk_paper_size_free(paper);

  g_signal_connect(run->op, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer data) {
                     static_cast<PrintRun*>(data)->error = error ? error->message : "unknown error";
                   }),
                   run);
  // "finished" follows "failed" too, so the job ends in one place.
  g_signal_connect(run->op, "finished", G_CALLBACK(+[](WebKitPrintOperation*, gpointer data) {
                     finish(static_cast<PrintRun*>(data));
                   }),
                   run);
  // Returns before the job is done, so both handlers have to be connected by now.
  webkit_print_operation_print(run->op);
}

}  // namespace

Result<std::string> print_page_to_pdf(App& app, const std::string& window_label, const PrintToPdf& job) {
  auto outcome = std::make_shared<Outcome>();
  // Label and job are copied because the caller may have timed out and returned before this runs;
  // `app` is a reference and must still exist.
  app.post_to_main([&app, window_label, job, outcome] { start_print(app, window_label, job, outcome); });
  std::unique_lock lock(outcome->mutex);
  // The predicate covers spurious wake-ups and an answer sent before the wait began. The lock is
  // held again on return, so the result can be moved out.
  if (!outcome->ready.wait_for(lock, job.timeout, [&] { return outcome->result.has_value(); })) {
    auto ms = job.timeout.count();
    // Whole seconds read as such: 30000 gives "30 s", 1500 gives "1500 ms".
    return Error{"printing the sheets did not finish within " +
                 (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms")};
  }
  return std::move(*outcome->result);
}

}  // namespace qrl::fw
