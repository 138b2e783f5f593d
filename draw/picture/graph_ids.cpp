#include "picture/graph_ids.h"

#include "picture/cgraph_text.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace {

// cgraph tells a named object from an anonymous one by its id's parity, as its own ids do: even
// for a name, odd for none.
struct NumberedNames {
    Agraph_t* graph;
    std::unordered_map<std::string, IDTYPE> idOf;
    std::vector<char*> names;  // the name of id 2(k + 1) at k
    IDTYPE nextAnonymous = 1;
};

NumberedNames& numbering(void* state) { return *static_cast<NumberedNames*>(state); }

void* openNumbering(Agraph_t* graph, Agdisc_t*) { return new NumberedNames{graph, {}, {}}; }

// A name is found, or given the next id when it is new and the object is being made; the names
// are kept as cgraph's own strings, as its reader and writer expect of a name.
long mapName(void* state, int, char* name, IDTYPE* id, int create) {
    NumberedNames& names = numbering(state);
    if (name == nullptr) {
        *id = names.nextAnonymous;
        names.nextAnonymous += 2;
        return 1;
    }
    if (const auto found = names.idOf.find(name); found != names.idOf.end()) {
        *id = found->second;
        return 1;
    }
    if (create == 0)
        return 0;
    names.names.push_back(agstrdup(names.graph, name));
    *id = 2 * names.names.size();
    names.idOf.emplace(name, *id);
    return 1;
}

long refuseChosenId(void*, int, IDTYPE) { return 0; }

// A name outlives its objects until the graph closes, which frees every string it holds.
void keepName(void*, int, IDTYPE) {}

char* printName(void* state, int, IDTYPE id) {
    const auto& names = numbering(state).names;
    return id % 2 == 0 && id / 2 - 1 < names.size() ? names[id / 2 - 1] : nullptr;
}

void closeNumbering(void* state) { delete &numbering(state); }

void registerNothing(void*, int, void*) {}

Agiddisc_t namesInOrder{openNumbering, mapName,        refuseChosenId, keepName,
                        printName,     closeNumbering, registerNothing};
Agdisc_t inOrder{&AgMemDisc, &namesInOrder, &AgIoDisc};

}  // namespace

Agraph_t* openDirectedGraph(const std::string& name) {
    return agopen(text(name), Agdirected, &inOrder);
}
