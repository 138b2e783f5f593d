#include "layout/ranking.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

namespace {

// Network simplex over a spanning forest of the graph, one tree for each part that edges join.
// A tree's edges are tight (as long as their least length); each tree edge has a cut value, the
// edges that would cross from its tail's side of the tree to its head's, less those crossing
// back. While one is negative, the tree edge gives way to the edge crossing back with the least
// slack, made tight by moving one side: the total length shrinks by that slack times the size
// of the cut value.
class NetworkSimplex {
public:
    NetworkSimplex(int nodeCount, const std::vector<RankedEdge>& ranked)
        : edges(ranked),
          incident(static_cast<std::size_t>(nodeCount)),
          rank(static_cast<std::size_t>(nodeCount), 0),
          isTreeEdge(ranked.size(), false),
          cutValue(ranked.size(), 0),
          parentEdge(static_cast<std::size_t>(nodeCount), -1),
          low(static_cast<std::size_t>(nodeCount), 0),
          lim(static_cast<std::size_t>(nodeCount), 0),
          nodeAt(static_cast<std::size_t>(nodeCount), 0),
          treeOf(static_cast<std::size_t>(nodeCount), -1) {
        for (std::size_t e = 0; e < edges.size(); ++e) {
            incident[static_cast<std::size_t>(edges[e].tail)].push_back(static_cast<int>(e));
            incident[static_cast<std::size_t>(edges[e].head)].push_back(static_cast<int>(e));
        }
    }

    std::vector<int> ranks() && {
        rankByLongestPaths();
        growTightTrees();
        numberTrees();
        // An exchange that moves nothing can in principle come back to a tree seen before, as
        // in any simplex method; the exchanges stop after a bound far past what any map needs.
        const std::size_t mostExchanges = 10 * edges.size() + 100;
        for (std::size_t exchanges = 0; exchanges < mostExchanges; ++exchanges) {
            const int leaving = leavingEdge();
            if (leaving < 0)
                break;
            exchange(leaving, enteringEdge(leaving));
        }
        startEachTreeAtZero();
        return std::move(rank);
    }

private:
    const RankedEdge& edge(int e) const { return edges[static_cast<std::size_t>(e)]; }
    int& rankOf(int v) { return rank[static_cast<std::size_t>(v)]; }
    int slack(int e) const {
        return rank[static_cast<std::size_t>(edge(e).head)] -
               rank[static_cast<std::size_t>(edge(e).tail)] - edge(e).minlen;
    }
    int otherEnd(int e, int v) const { return edge(e).tail == v ? edge(e).head : edge(e).tail; }
    // Whether `u` lies in the subtree below `v`.
    bool isBelow(int u, int v) const {
        const int at = lim[static_cast<std::size_t>(u)];
        return low[static_cast<std::size_t>(v)] <= at && at <= lim[static_cast<std::size_t>(v)];
    }
    // Of a tree edge, its end away from its tree's root.
    int lowerEnd(int e) const {
        return parentEdge[static_cast<std::size_t>(edge(e).tail)] == e ? edge(e).tail
                                                                       : edge(e).head;
    }

    // Every node as early as its edges from earlier nodes let it be: a first feasible ranking.
    void rankByLongestPaths() {
        std::vector<int> waiting(rank.size(), 0);
        for (const RankedEdge& e : edges)
            ++waiting[static_cast<std::size_t>(e.head)];
        std::vector<int> ready;
        for (std::size_t v = 0; v < rank.size(); ++v)
            if (waiting[v] == 0)
                ready.push_back(static_cast<int>(v));
        while (!ready.empty()) {
            const int v = ready.back();
            ready.pop_back();
            for (const int e : incident[static_cast<std::size_t>(v)]) {
                if (edge(e).tail != v)
                    continue;
                const int head = edge(e).head;
                rankOf(head) = std::max(rankOf(head), rankOf(v) + edge(e).minlen);
                if (--waiting[static_cast<std::size_t>(head)] == 0)
                    ready.push_back(head);
            }
        }
    }

    // A tree of tight edges from each node not yet in one: the tree takes in every node that a
    // tight edge reaches, and while edges still lead out of it, it moves as a whole by the least
    // slack among them, which makes that edge tight.
    void growTightTrees() {
        for (std::size_t root = 0; root < rank.size(); ++root) {
            if (treeOf[root] >= 0)
                continue;
            std::vector<int> tree;
            takeInTightlyReached(static_cast<int>(root), -1, static_cast<int>(root), tree);
            for (int joining; (joining = leastSlackOutOf(tree)) >= 0;) {
                const bool isTailInTree = treeOf[static_cast<std::size_t>(edge(joining).tail)] >= 0;
                const int shift = isTailInTree ? slack(joining) : -slack(joining);
                for (const int v : tree)
                    rankOf(v) += shift;
                const int outside = isTailInTree ? edge(joining).head : edge(joining).tail;
                takeInTightlyReached(outside, joining, static_cast<int>(root), tree);
            }
        }
    }

    void takeInTightlyReached(int start, int through, int root, std::vector<int>& tree) {
        std::vector<std::pair<int, int>> reached{{start, through}};
        while (!reached.empty()) {
            const auto [v, e] = reached.back();
            reached.pop_back();
            if (treeOf[static_cast<std::size_t>(v)] >= 0)
                continue;
            treeOf[static_cast<std::size_t>(v)] = root;
            if (e >= 0)
                isTreeEdge[static_cast<std::size_t>(e)] = true;
            tree.push_back(v);
            for (const int next : incident[static_cast<std::size_t>(v)])
                if (slack(next) == 0 && treeOf[static_cast<std::size_t>(otherEnd(next, v))] < 0)
                    reached.emplace_back(otherEnd(next, v), next);
        }
    }

    // The edge of least slack with one end in `tree`, or -1 where none leads out of it.
    int leastSlackOutOf(const std::vector<int>& tree) const {
        int least = -1;
        for (const int v : tree)
            for (const int e : incident[static_cast<std::size_t>(v)])
                if (treeOf[static_cast<std::size_t>(otherEnd(e, v))] < 0 &&
                    (least < 0 || slack(e) < slack(least)))
                    least = e;
        return least;
    }

    // Each tree's nodes numbered in postorder (lim), with the least number below each (low), so
    // that a subtree is a range of numbers; and each tree edge's cut value. Below a tree edge,
    // the edges out of the subtree less those into it are the nodes' out-degrees less their
    // in-degrees added up, edges inside the subtree counted once each way: in postorder, each
    // node's sum is whole before its parent's takes it in.
    void numberTrees() {
        int next = 0;
        for (std::size_t root = 0; root < rank.size(); ++root)
            if (treeOf[root] == static_cast<int>(root))
                next = numberBelow(static_cast<int>(root), next);
        std::vector<int> belowSum(rank.size(), 0);
        for (const int v : nodeAt) {
            const auto at = static_cast<std::size_t>(v);
            for (const int e : incident[at])
                belowSum[at] += edge(e).tail == v ? 1 : -1;
            const int up = parentEdge[at];
            if (up < 0)
                continue;
            cutValue[static_cast<std::size_t>(up)] =
                edge(up).tail == v ? belowSum[at] : -belowSum[at];
            belowSum[static_cast<std::size_t>(otherEnd(up, v))] += belowSum[at];
        }
    }

    // The subtree below `top`, whose edge up stays as it is, numbered from `next` on; returns the
    // number after its last.
    int numberBelow(int top, int next) {
        struct Frame {
            int v;
            std::size_t nextIncident;
        };
        std::vector<Frame> frames{{top, 0}};
        low[static_cast<std::size_t>(top)] = next;
        while (!frames.empty()) {
            Frame& frame = frames.back();
            const auto v = static_cast<std::size_t>(frame.v);
            if (frame.nextIncident < incident[v].size()) {
                const int e = incident[v][frame.nextIncident++];
                if (!isTreeEdge[static_cast<std::size_t>(e)] || e == parentEdge[v])
                    continue;
                const int child = otherEnd(e, frame.v);
                parentEdge[static_cast<std::size_t>(child)] = e;
                low[static_cast<std::size_t>(child)] = next;
                frames.push_back({child, 0});
                continue;
            }
            frames.pop_back();
            nodeAt[static_cast<std::size_t>(next)] = frame.v;
            lim[v] = next++;
        }
        return next;
    }

    // A tree edge of negative cut value, looked for from the one after the last found, so that
    // every such edge has its turn; -1 where there is none and the ranks are the tightest.
    int leavingEdge() {
        for (std::size_t looked = 0; looked < edges.size(); ++looked) {
            searchFrom = (searchFrom + 1) % edges.size();
            if (isTreeEdge[searchFrom] && cutValue[searchFrom] < 0)
                return static_cast<int>(searchFrom);
        }
        return -1;
    }

    // The edge of least slack from the leaving edge's head side of the tree to its tail side,
    // the first of them where several have as little. Each such edge has one end on either side,
    // and is looked for among the edges of the side with fewer nodes.
    int enteringEdge(int leaving) const {
        const int below = lowerEnd(leaving);
        const bool isTailSideBelow = below == edge(leaving).tail;
        int entering = -1;
        const auto lookAt = [&](int v) {
            for (const int e : incident[static_cast<std::size_t>(v)]) {
                if (isTreeEdge[static_cast<std::size_t>(e)])
                    continue;
                const bool isTailBelow = isBelow(edge(e).tail, below);
                const bool isHeadBelow = isBelow(edge(e).head, below);
                const bool crossesBack =
                    isTailSideBelow ? !isTailBelow && isHeadBelow : isTailBelow && !isHeadBelow;
                if (crossesBack && (entering < 0 || slack(e) < slack(entering) ||
                                    (slack(e) == slack(entering) && e < entering)))
                    entering = e;
            }
        };
        const int root = treeOf[static_cast<std::size_t>(below)];
        const int first = low[static_cast<std::size_t>(below)];
        const int last = lim[static_cast<std::size_t>(below)];
        const int treeFirst = low[static_cast<std::size_t>(root)];
        const int treeLast = lim[static_cast<std::size_t>(root)];
        const bool isBelowSmaller = 2 * (last - first + 1) <= treeLast - treeFirst + 1;
        for (int at = isBelowSmaller ? first : treeFirst; at <= (isBelowSmaller ? last : treeLast);
             ++at)
            if (isBelowSmaller || at < first || at > last)
                lookAt(nodeAt[static_cast<std::size_t>(at)]);
        return entering;
    }

    // The side below the leaving edge moves so that the entering edge is tight. The cut values
    // change only along the tree's path between the entering edge's ends, each by the leaving
    // edge's, and the numbers only below where the two ends' ways up meet.
    void exchange(int leaving, int entering) {
        const int below = lowerEnd(leaving);
        const int shift = below == edge(leaving).tail ? -slack(entering) : slack(entering);
        for (int at = low[static_cast<std::size_t>(below)];
             at <= lim[static_cast<std::size_t>(below)]; ++at)
            rankOf(nodeAt[static_cast<std::size_t>(at)]) += shift;
        const int cut = cutValue[static_cast<std::size_t>(leaving)];
        const int meeting = addAlongWayUp(edge(entering).tail, edge(entering).head, cut, true);
        addAlongWayUp(edge(entering).head, edge(entering).tail, cut, false);
        cutValue[static_cast<std::size_t>(entering)] = -cut;
        cutValue[static_cast<std::size_t>(leaving)] = 0;
        isTreeEdge[static_cast<std::size_t>(leaving)] = false;
        isTreeEdge[static_cast<std::size_t>(entering)] = true;
        numberBelow(meeting, low[static_cast<std::size_t>(meeting)]);
    }

    // Walks up the tree from `v` to the first node that `w` lies below, adding `cut` to each tree
    // edge on the way that points the way the walk goes, where it starts at the entering edge's
    // tail, and taking it from the others; returns where it stopped.
    int addAlongWayUp(int v, int w, int cut, bool isFromTail) {
        while (!isBelow(w, v)) {
            const int up = parentEdge[static_cast<std::size_t>(v)];
            const bool pointsUp = edge(up).tail == v;
            cutValue[static_cast<std::size_t>(up)] += pointsUp == isFromTail ? cut : -cut;
            v = otherEnd(up, v);
        }
        return v;
    }

    void startEachTreeAtZero() {
        std::vector<int> least(rank.size(), std::numeric_limits<int>::max());
        for (std::size_t v = 0; v < rank.size(); ++v) {
            int& treeLeast = least[static_cast<std::size_t>(treeOf[v])];
            treeLeast = std::min(treeLeast, rank[v]);
        }
        for (std::size_t v = 0; v < rank.size(); ++v)
            rank[v] -= least[static_cast<std::size_t>(treeOf[v])];
    }

    const std::vector<RankedEdge>& edges;
    std::vector<std::vector<int>> incident;
    std::vector<int> rank;
    std::vector<bool> isTreeEdge;
    std::vector<int> cutValue;
    std::vector<int> parentEdge;  // per node, the tree edge towards its tree's root
    std::vector<int> low;
    std::vector<int> lim;
    std::vector<int> nodeAt;  // per number, the node of that lim
    std::vector<int> treeOf;  // per node, the root of its tree
    std::size_t searchFrom = 0;
};

}  // namespace

std::vector<int> tightestRanks(int nodeCount, const std::vector<RankedEdge>& edges) {
    return NetworkSimplex(nodeCount, edges).ranks();
}
