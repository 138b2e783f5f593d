// cgraph's strings as the program's parts hand them over.
#pragma once

#include <graphviz/cgraph.h>

#include <string>

// cgraph takes its strings as char*, though it copies them and never writes to them.
inline char* text(const std::string& s) { return const_cast<char*>(s.c_str()); }

// `name` set to `value` on a graph, node or edge, declared with no default where it is new.
inline void set(void* object, const std::string& name, const std::string& value) {
    agsafeset(object, text(name), text(value), text(""));
}
