#pragma once
// Walks the fonts that page resources reach: directly, through form XObjects, and through the
// resources of Type 3 glyph procedures. Each indirect object is visited once, however many
// pages share it.
#include <set>

#include <qpdf/QPDFObjectHandle.hh>

namespace qrl {

class FontWalker {
 public:
  virtual ~FontWalker() = default;

  void visit_resources(QPDFObjectHandle resources) {
    if (!resources.isDictionary() || !first_visit(resources)) return;
    auto fonts = resources.getKey("/Font");
    if (fonts.isDictionary()) {
      for (auto& [name, f] : fonts.ditems()) font(f);
    }
    auto xobjects = resources.getKey("/XObject");
    if (xobjects.isDictionary()) {
      for (auto& [name, xobject] : xobjects.ditems()) {
        if (xobject.isStream() && xobject.getDict().getKey("/Subtype").isNameAndEquals("/Form")) {
          visit_resources(xobject.getDict().getKey("/Resources"));
        }
      }
    }
  }

 protected:
  // Called once for each font dictionary reached.
  virtual void visit_font(QPDFObjectHandle font) = 0;

  void font(QPDFObjectHandle f) {
    if (f.isDictionary() && first_visit(f)) visit_font(f);
  }

  bool first_visit(QPDFObjectHandle obj) {
    if (!obj.isIndirect()) return true;
    return visited_.insert(obj.getObjGen()).second;
  }

 private:
  std::set<QPDFObjGen> visited_;
};

}  // namespace qrl
