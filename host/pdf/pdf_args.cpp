/*
 * Decodes the arguments of export_pdf into ExportPdfArgs and turns the first bad value into an
 * error naming its key. Small readers check one value each and return a reason or nothing;
 * decode_export_pdf_args calls them key by key and adds the key to the reason.
 * parse_export_pdf_args starts from text instead: it watches the parser for a key repeated in
 * meta, then hands the parsed value to the same decoder.
 */
#include "pdf_args.h"

#include <set>

#include "base/args.h"

namespace qrl {
namespace {

using nlohmann::json;

constexpr const char* kCommand = "export_pdf";

Error arg_error(const std::string& key, const std::string& reason) { return invalid_args(kCommand, key, reason); }

// A sheet of three numbers gives "invalid length 3, expected a tuple of size 2".
std::string invalid_length(size_t n, const std::string& expected) {
  return "invalid length " + std::to_string(n) + ", expected " + expected;
}

// Reasons are texts; an empty optional means success.
using Reason = std::optional<std::string>;

// Whole numbers are accepted too: 182 reads as 182.0. On failure the target keeps its value.
Reason read_number(const json& v, double& out) {
  if (!v.is_number()) return invalid_type(v, "f64");
  out = v.get<double>();
  return std::nullopt;
}

// An empty array is accepted here. A bad item ends the reading with the earlier rectangles still
// in the output, which the decoder then discards with its error.
Reason read_rects(const json& v, std::vector<SheetRect>& out) {
  if (!v.is_array()) return invalid_type(v, "a sequence");
  for (const json& item : v) {
    if (!item.is_array()) return invalid_type(item, "an array of length 4");
    if (item.size() != 4) return invalid_length(item.size(), "an array of length 4");
    SheetRect r;
    // This is the order of the numbers in the page's array: [0, 0, 687.874, 971.339] is a
    // rectangle at the origin, 687.874 wide.
    double* fields[] = {&r.left, &r.top, &r.width, &r.height};
    for (size_t i = 0; i < 4; ++i) {
      if (auto why = read_number(item[i], *fields[i])) return why;
    }
    out.push_back(r);
  }
  return std::nullopt;
}

// Null succeeds and leaves the output empty. The pair is built locally, so the output is set only
// when both numbers are valid.
Reason read_sheet(const json& v, std::optional<std::array<double, 2>>& out) {
  if (v.is_null()) return std::nullopt;
  if (!v.is_array()) return invalid_type(v, "a tuple of size 2");
  if (v.size() != 2) return invalid_length(v.size(), "a tuple of size 2");
  std::array<double, 2> s{};
  for (size_t i = 0; i < 2; ++i) {
    if (auto why = read_number(v[i], s[i])) return why;
  }
  out = s;
  return std::nullopt;
}

Reason read_optional_text(const json& v, std::optional<std::string>& out) {
  if (v.is_null()) return std::nullopt;
  if (!v.is_string()) return invalid_type(v, "a string");
  out = v.get<std::string>();
  return std::nullopt;
}

Reason read_text(const json& v, std::string& out) {
  if (!v.is_string()) return invalid_type(v, "a string");
  out = v.get<std::string>();
  return std::nullopt;
}

// Takes the record in two forms: an array of exactly four values in field order, or an object. In
// an object, title and author may be null or missing, while both dates must be present as text;
// their format isn't checked here, and unknown keys are ignored.
Reason read_meta(const json& v, PdfMeta& out) {
  if (v.is_array()) {
    if (v.size() != 4) return invalid_length(v.size(), "struct PdfMeta with 4 elements");
    if (auto why = read_optional_text(v[0], out.title)) return why;
    if (auto why = read_optional_text(v[1], out.author)) return why;
    if (auto why = read_text(v[2], out.date_iso)) return why;
    return read_text(v[3], out.date_pdf);
  }
  if (!v.is_object()) return invalid_type(v, "struct PdfMeta");
  if (auto it = v.find("title"); it != v.end()) {
    if (auto why = read_optional_text(*it, out.title)) return why;
  }
  if (auto it = v.find("author"); it != v.end()) {
    if (auto why = read_optional_text(*it, out.author)) return why;
  }
  auto it = v.find("dateIso");
  if (it == v.end()) return std::string("missing field `dateIso`");
  if (auto why = read_text(*it, out.date_iso)) return why;
  it = v.find("datePdf");
  if (it == v.end()) return std::string("missing field `datePdf`");
  return read_text(*it, out.date_pdf);
}

// The first key given twice inside the top-level `meta` object, if any.
struct DuplicateScan {
  std::vector<std::string> open;  // the key that opened each nesting level ("" for arrays/root)
  // Keys met so far at each level; it grows and shrinks together with open, so the last set
  // belongs to the innermost level.
  std::vector<std::set<std::string>> seen;
  // A top-level key whose value hasn't started yet; if that value is an object or array, this
  // becomes its name in open.
  std::string pending_key;
  std::optional<std::string> duplicate;
};

}  // namespace

Result<ExportPdfArgs> decode_export_pdf_args(const json& args) {
  // Anything but an object is reported as lacking path, the first key to be decoded.
  if (!args.is_object()) {
    return arg_error("path", std::string("command ") + kCommand + " missing required key path");
  }
  ExportPdfArgs out;
  // Null means the key is absent; a key present with a JSON null gives a valid pointer and is left
  // to its reader to judge.
  auto require = [&](const char* key) -> const json* {
    auto it = args.find(key);
    return it == args.end() ? nullptr : &*it;
  };
  auto missing = [](const char* key) {
    return arg_error(key, std::string("command ") + kCommand + " missing required key " + key);
  };

  const json* v = require("path");
  if (!v) return missing("path");
  if (auto why = read_text(*v, out.path)) return arg_error("path", *why);

  v = require("rects");
  if (!v) return missing("rects");
  if (auto why = read_rects(*v, out.rects)) return arg_error("rects", *why);

  // An optional argument: a missing key reads as null.
  if (auto it = args.find("sheet"); it != args.end()) {
    if (auto why = read_sheet(*it, out.sheet)) return arg_error("sheet", *why);
  }

  v = require("meta");
  if (!v) return missing("meta");
  if (auto why = read_meta(*v, out.meta)) return arg_error("meta", *why);
  return out;
}

// The parsed value keeps one entry per key, so repeats must be caught while parsing. For
// {"meta":{"title":"a","title":"b"}} the root opens level 1, the key meta waits in pending_key,
// and its object opens level 2 under that name. The second title is already in that level's set
// and becomes the duplicate.
Result<ExportPdfArgs> parse_export_pdf_args(std::string_view json_text) {
  DuplicateScan scan;
  auto callback = [&scan](int depth, json::parse_event_t event, json& parsed) {
    (void)depth;
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        scan.open.push_back(scan.pending_key);
        scan.seen.emplace_back();
        // Cleared so that a level nested inside this one doesn't inherit its name.
        scan.pending_key.clear();
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        if (!scan.open.empty()) scan.open.pop_back();
        if (!scan.seen.empty()) scan.seen.pop_back();
        break;
      case json::parse_event_t::key: {
        std::string key = parsed.get<std::string>();
        // Level 2 is an object directly under the argument object; only `meta` is a record.
        bool in_meta = scan.open.size() == 2 && scan.open[1] == "meta";
        // The test for an earlier duplicate comes first, so the first repeated key is the one
        // reported.
        if (in_meta && !scan.duplicate && !scan.seen.back().insert(key).second) {
          scan.duplicate = key;
        }
        // Names are kept for top-level keys only, as deeper ones play no part in finding meta.
        scan.pending_key = scan.open.size() == 1 ? key : "";
        break;
      }
      case json::parse_event_t::value:
        scan.pending_key.clear();
        break;
    }
    // Returning false would drop the element from the parsed result.
    return true;
  };
  json args;
  try {
    args = json::parse(json_text.begin(), json_text.end(), callback);
  } catch (const json::parse_error& e) {
    return Error{std::string("invalid JSON arguments for command `") + kCommand + "`: " + e.what()};
  }
  auto decoded = decode_export_pdf_args(args);
  // A failure of an earlier key comes first, as decoding stops there.
  if (!decoded) return decoded;
  if (scan.duplicate) return arg_error("meta", "duplicate field `" + *scan.duplicate + "`");
  return decoded;
}

}  // namespace qrl
