#include "layout/composed/copied_attributes.h"

#include "picture/cgraph_text.h"

namespace composed {

namespace {
// What the picture's own layout settings are, for each layout of a part of it to keep. dot's
// newer ranking stays out: this Graphviz takes newrank of any value for it, and crashes with it
// on the parts, whose ways in and out and ranks it would set aside anyway.
const char* const layoutSettings[] = {"rankdir", "ranksep",    "nodesep",    "nslimit", "nslimit1",
                                      "mclimit", "remincross", "searchsize", "splines", "ordering"};
}  // namespace

void copyAttributes(Agraph_t* source, void* from, Agraph_t* target, void* to, int kind) {
    for (Agsym_t* symbol = agnxtattr(source, kind, nullptr); symbol != nullptr;
         symbol = agnxtattr(source, kind, symbol)) {
        char* const value = agxget(from, symbol);
        if (value == nullptr || *value == '\0')
            continue;
        Agsym_t* own = agattr(target, kind, symbol->name, nullptr);
        if (own == nullptr)
            own = agattr(target, kind, symbol->name, text(""));
        if (aghtmlstr(value)) {
            char* const html = agstrdup_html(target, value);
            agxset(to, own, html);
            agstrfree(target, html);
        } else {
            agxset(to, own, value);
        }
    }
}

void copyLayoutSettings(Agraph_t* picture, Agraph_t* part) {
    for (const char* name : layoutSettings) {
        const char* const value = agget(picture, text(name));
        if (value != nullptr && *value != '\0')
            set(part, name, value);
    }
}

}  // namespace composed
