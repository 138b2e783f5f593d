// A graph laid out by one of Graphviz's engines for as long as this is in scope: its layout is
// freed when it goes, before the graph that holds it is closed.
#pragma once

#include <graphviz/gvc.h>

class LaidOut {
public:
    // Lays `graph` out with `engine`; whether that worked is this one's truth value.
    LaidOut(GVC_t* context, Agraph_t* graph, const char* engine)
        : gvc(context), laidOut(graph), worked(gvLayout(context, graph, engine) == 0) {}
    ~LaidOut() {
        if (worked)
            gvFreeLayout(gvc, laidOut);
    }
    LaidOut(const LaidOut&) = delete;
    LaidOut& operator=(const LaidOut&) = delete;

    explicit operator bool() const { return worked; }

private:
    GVC_t* gvc;
    Agraph_t* laidOut;
    bool worked;
};
