// Boost.Graph's side of the comparison: the same graph as an adjacency_list, and its
// strong_components.
#pragma once

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/strong_components.hpp>

#include <cstddef>
#include <vector>

// Copies the graph's lists once, in the constructor, so that repeated calls of strongComponents
// time Boost's search without the conversion. The calls share one result array, and each
// overwrites what the last one left there.
class BoostPeer {
public:
    explicit BoostPeer(const Graph& g)
        : peer(static_cast<std::size_t>(g.vertexCount())),
          component(static_cast<std::size_t>(g.vertexCount())) {
        // Cell ids must lie below vertexCount(): for a larger one add_edge would grow peer, and
        // component would be too short for it.
        for (int v = 0; v < g.vertexCount(); ++v)
            for (const Node* cell = g.getAdjVertices(v); cell != nullptr; cell = cell->next)
                boost::add_edge(static_cast<std::size_t>(v), static_cast<std::size_t>(cell->id),
                                peer);
    }

    // The number of components.
    int strongComponents() {
        return boost::strong_components(
            peer, boost::make_iterator_property_map(component.begin(),
                                                    boost::get(boost::vertex_index, peer)));
    }

private:
    // vecS for the edge lists keeps the order of the cells and any repeats.
    boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS> peer;
    std::vector<int> component;
};
