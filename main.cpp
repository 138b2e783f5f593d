// Strongly connected components of a directed graph typed in at the console.
//
// The user gives a node count, then edge pairs until a pair holding a negative value; after each
// edge pair the adjacency lists are printed, together with any refusal (an id out of range, a
// self-loop, a repeated edge). Kosaraju's two-pass search then numbers the components: the first
// pass searches the reversed graph and stacks vertices as their searches finish, the second pops
// them and searches the entered graph, one component per search. Both passes trace what they do.
//
// The output is a contract, byte for byte: people pipe prepared input in and compare transcripts.
// Every line is ended with a line break and a flush, so a terminal or a program on a pipe sees it
// at once; std::cin is tied to std::cout, so every prompt is flushed before a read waits.
//
// Memory is checked before it is taken: a node count, or an analysis, that the machine cannot
// hold ends the run with "Out of memory. Abort." at once, rather than after Linux has promised
// the memory and the machine has filled up.
//
// The file, in order:
//   The machinery's interface  what the graph and the analysis take from the machinery: the
//                         memory check, pages mapped straight from the kernel, the line builder,
//                         prefetching and the lists' storage (AdjacencyLists); declared here,
//                         defined after main.
//   The graph             Node and Graph: the lists, their rules, the printout, the reversal.
//   The analysis          VertexFlags and StronglyConnectedComponent: Kosaraju's two passes and
//                         the report.
//   The console driver    the standard streams' buffers and the standard descriptors'
//                         reservation (declared), getIntegerInput, highestId, the memory checks
//                         at the count and before the analysis, runSession (a whole run),
//                         writeFailureReason, runReportingFailures (its failures turned into
//                         their messages) and main.
//   The machinery         how much memory the process can still be given (the machine, its
//                         cgroups, its address-space limits), the lists' storage (the CellArena
//                         their cells are carved from, ListHead and its blocks, the cursor and
//                         the look-ahead the reversal walks the cells with), and the
//                         definitions of what the other parts above declare. A first reading
//                         may skip it.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

// Under AddressSanitizer the cell arena poisons the room it has not handed out (its policy is
// named beside it).
#if defined(__SANITIZE_ADDRESS__)
#define SCC_POISONS_CELLS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SCC_POISONS_CELLS 1
#endif
#endif
#ifdef SCC_POISONS_CELLS
#include <sanitizer/asan_interface.h>
#endif

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <stack>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>
// ---- The machinery's interface -----------------------------------------------------------------
//
// What the graph and the analysis take from the machinery, declared here and defined after main.
struct Node;

namespace machinery {

// Refuses, as the allocation itself would, memory that the process cannot be given: what the
// machine, every cgroup that binds the process and its address-space limits leave. Linux
// promises far more than it has, so an allocation's success says nothing: the check comes first.
void ensureRoomFor(std::size_t bytes);

// Memory mapped straight from the kernel: untouched zero pages, which cost address space but no
// time and no resident memory until they are written. Large mappings ask for huge pages, since
// the searches jump all over them and would otherwise miss the TLB at almost every step.
class MappedPages {
public:
    explicit MappedPages(std::size_t size);
    ~MappedPages();
    MappedPages(MappedPages&& other) noexcept;
    MappedPages(const MappedPages&) = delete;
    MappedPages& operator=(const MappedPages&) = delete;
    MappedPages& operator=(MappedPages&&) = delete;

    void* data() const { return start; }
    std::size_t size() const { return bytes; }

private:
    static constexpr std::size_t hugePageBytes = std::size_t{2} << 20;
    std::size_t bytes;
    void* start = nullptr;
};

// A line built whole before it is written, so that it reaches the stream in a single write
// however long it is. Build lines in one object that lives long: its storage is kept. Pieces are
// copied straight into that storage, since the searches write millions of short lines.
// The rule: a line written once per vertex or per step (a printout's list, a trace line, a
// component) is built in a Line; a prompt, heading or message goes to std::cout as it is.
class Line {
public:
    template <std::size_t size>
    Line& operator<<(const char (&piece)[size]) {
        append(piece, size - 1);
        return *this;
    }
    Line& operator<<(int value);
    // Ends the line: its line break, then a flush. A failure is reported through the stream's
    // state, as any other write's is.
    void end();

private:
    // Room for the digits of any int, rounded up to a size that copies in two moves.
    static constexpr std::size_t copiedDigits = 16;
    static_assert(copiedDigits > std::numeric_limits<int>::digits10);

    static unsigned magnitudeOf(int value);
    static char* writeDigits(char* end, unsigned n);
    char* room(std::size_t size);
    void append(const char* piece, std::size_t size);

    std::string text;  // the line so far is its first `used` characters
    std::size_t used = 0;
};

// Asking the processor for memory that a walk will read or write a little later, and how far
// ahead: each distance is the one whose A/B is in docs/performance.md ("Each mechanism on its
// own").
namespace prefetch {

// The reversal's cursor fetches the list of the vertex this many ahead of the one it enters.
constexpr int listsAhead = 4;
// The reversal visits each edge this many cells behind its cursor, which fetches the target's
// head as it passes; the cell that the append writes is fetched this many before the append,
// halfway, once that head has arrived.
constexpr std::size_t cellsAhead = 16;
constexpr std::size_t appendSlotAhead = cellsAhead / 2;

inline void forReading(const void* address) { __builtin_prefetch(address); }
inline void forWriting(const void* address) { __builtin_prefetch(address, 1); }

}  // namespace prefetch

// The graph's lists, as the graph asks for them: one per vertex, of cells that never move. Where
// the cells lie, and how a walk along them is kept quick, is defined with the machinery.
class CellArena;
struct ListHead;
class AdjacencyLists {
public:
    // N lists, all empty, which take no time and no memory per list until a list grows.
    explicit AdjacencyLists(int N);
    ~AdjacencyLists();
    AdjacencyLists(const AdjacencyLists&) = delete;
    AdjacencyLists& operator=(const AdjacencyLists&) = delete;

    // Where a list ends: its last cell, nullptr when it has none, and whether that cell fills
    // its block.
    struct End {
        Node* last;
        bool fillsBlock;
    };

    // The first cell of v's list, nullptr while it has none.
    const Node* first(int v) const;
    End endOf(int v) const;
    // Whether the list of va, whose last cell is `last`, can hold vb at all; where it can, only a
    // walk of the list tells.
    bool mayHold(int va, int vb, const Node* last) const;
    // A cell for vb after `end`, the end of the list of va.
    void append(int va, int vb, End end);
    // The cells of all lists together.
    std::size_t cellCount() const { return cells; }

    // Gives each of these lists, which are to hold the reversal of `entered`, room for its final
    // length before its first append.
    void reserveReversalOf(const AdjacencyLists& entered);
    // Calls visit(source, target) for every cell of these lists, list by list in ascending order
    // of source, where each visit appends to the target's list in `reversed`.
    template <typename Visit>
    void forEachCellAhead(const AdjacencyLists& reversed, Visit visit) const;

    // What N empty lists take.
    static std::size_t bytesFor(int N);
    // What the reversal of N lists that hold `cells` takes.
    static std::size_t reversalBytesFor(int N, std::size_t cells);
    // What a graph's first cells take: the chunk they are carved from.
    static std::size_t firstCellsBytes();

private:
    class Cursor;
    Node* slotAfter(const ListHead& list, End end);

    MappedPages headPages;
    ListHead* heads;
    std::unique_ptr<CellArena> arena;
    std::size_t cells = 0;
    int vertices;
};

}  // namespace machinery

namespace prefetch = machinery::prefetch;
using machinery::AdjacencyLists;
using machinery::ensureRoomFor;
using machinery::Line;
using machinery::MappedPages;

// ---- The graph ---------------------------------------------------------------------------------

// One cell of an adjacency list: the vertex an edge leads to.
struct Node {
    int id;
    Node* next;

    explicit Node(int _id) : id(_id), next(nullptr) {}
};

// A graph over the vertex ids 0 to N-1 as one singly linked list per vertex. Each list holds its
// targets in the order they were accepted; no list holds an id twice or an id outside the graph,
// and none filled through addEdge holds its own vertex (addAdj alone has no self-loop rule).
// The graph owns every cell of every list; where the cells lie is its storage's concern.
class Graph {
public:
    // N vertices, N >= 0, and no edges. Takes no time and no memory per vertex until a vertex's
    // list grows.
    Graph(int N, bool _isDirected);
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    void addEdge(int va, int vb);
    void addAdj(int va, int vb);
    const Node* getAdjVertices(int vid) const;
    int vertexCount() const { return p_vertexCount; }
    int edgeCount() const { return p_edgeCount; }
    // The cells of all lists together.
    std::size_t cellCount() const { return lists.cellCount(); }
    void printAdj() const;

    // The same vertices with every edge turned round. Each list of the result holds its sources
    // in ascending order, whatever order the edges were entered in.
    std::unique_ptr<Graph> reverse() const;

private:
    bool isInRange(int vid) const { return vid >= 0 && vid < p_vertexCount; }
    bool isListed(int va, int vb, const Node* last) const;

    AdjacencyLists lists;
    // Calls of addEdge that passed the bounds and self-loop rules, repeated edges included.
    int p_edgeCount = 0;
    int p_vertexCount = 0;
    bool isDirected = false;
};

Graph::Graph(int N, bool _isDirected) : lists(N), p_vertexCount(N), isDirected(_isDirected) {}

void Graph::addEdge(int va, int vb) {
    if (!isInRange(va) || !isInRange(vb)) {
        std::cout << "AddEdge: edge " << va << ", " << vb << "is out of bounds 0, "
                  << p_vertexCount - 1 << ". Abort." << std::endl;
        return;
    }
    if (va == vb) {
        std::cout << "AddEdge: edge " << vb << ", " << vb << "is a self-referencing loop. Abort."
                  << std::endl;
        return;
    }
    addAdj(va, vb);
    if (!isDirected)
        addAdj(vb, va);
    ++p_edgeCount;
}

void Graph::addAdj(int va, int vb) {
    if (!isInRange(va) || !isInRange(vb)) {
        std::cout << "addAdj: edge " << va << ", " << vb << " is out of bounds 0, "
                  << p_vertexCount - 1 << ". Abort." << std::endl;
        return;
    }
    const AdjacencyLists::End end = lists.endOf(va);
    if (isListed(va, vb, end.last)) {
        std::cout << "addAdj(): duplicate adjacency " << vb << " already exists for " << va
                  << ". Ignorning add for " << vb << std::endl;
        return;
    }
    lists.append(va, vb, end);
}

// Whether vb is in the list of va, whose last cell is `last`.
bool Graph::isListed(int va, int vb, const Node* last) const {
    if (!lists.mayHold(va, vb, last))
        return false;
    for (const Node* cell = lists.first(va); cell != nullptr; cell = cell->next)
        if (cell->id == vb)
            return true;
    return false;
}

const Node* Graph::getAdjVertices(int vid) const {
    return isInRange(vid) ? lists.first(vid) : nullptr;
}

void Graph::printAdj() const {
    std::cout << "\nAdjacencies: All Vertices and their respective adj lists:" << std::endl;
    Line line;
    for (int v = 0; v < p_vertexCount; ++v) {
        line << v << "-> ";
        for (const Node* cell = getAdjVertices(v); cell != nullptr; cell = cell->next)
            line << cell->id << ", ";
        line.end();
    }
}

// Every list of the result is given its final length before the first edge is added, and the
// edges are added in the order of their sources, through addEdge, whose rules they all pass.
std::unique_ptr<Graph> Graph::reverse() const {
    auto reversed = std::make_unique<Graph>(p_vertexCount, isDirected);
    reversed->lists.reserveReversalOf(lists);
    lists.forEachCellAhead(reversed->lists,
                           [&](int source, int target) { reversed->addEdge(target, source); });
    return reversed;
}

// ---- The analysis ------------------------------------------------------------------------------

// A flag per vertex, a bit each. Vertex ids are never negative here, so a flag is found with
// unsigned shifts alone, where std::vector<bool> goes through signed offsets and pays a few
// instructions more at every look-up.
class VertexFlags {
public:
    void resize(int N) { words.resize((static_cast<std::size_t>(N) + 63) / 64); }
    void clearAll() { std::fill(words.begin(), words.end(), 0); }
    bool operator[](int vid) const { return (words[word(vid)] & mask(vid)) != 0; }
    void set(int vid) { words[word(vid)] |= mask(vid); }

private:
    static std::size_t word(int vid) { return static_cast<std::size_t>(vid) / 64; }
    static std::uint64_t mask(int vid) {
        return std::uint64_t{1} << (static_cast<unsigned>(vid) % 64);
    }

    std::vector<std::uint64_t> words;
};

// Kosaraju's two-pass search over a graph, done entirely by the constructor. Components are
// numbered 0, 1, 2, ... in the order the second pass finds them, which is a reverse topological
// order of the graph of components: every edge between two components leads to the lower number.
class StronglyConnectedComponent {
public:
    explicit StronglyConnectedComponent(const Graph* g);
    StronglyConnectedComponent(const StronglyConnectedComponent&) = delete;
    StronglyConnectedComponent& operator=(const StronglyConnectedComponent&) = delete;

    void init();
    // One depth-first search of g from vid. It reaches, finishes and traces vertices in exactly
    // the order that nested calls would, but keeps its own stack, so that a chain as long as the
    // graph cannot exhaust the process's call stack.
    void dfsSCC(const Graph* g, int vid, bool doStack);
    void printComponents() const;

    // What an analysis takes per vertex of its graph, whatever the edges: a flag (a bit, counted
    // as a byte) and an id.
    static constexpr std::size_t flagBytesPerVertex = 1;
    static constexpr std::size_t arrayBytesPerVertex = flagBytesPerVertex + sizeof(int);
    // What the analysis of N vertices whose lists hold `cells` takes at its peak, in the first
    // pass: the reversed graph, the flags, every vertex on the stack, and search frames for the
    // longest chain the graph could hold. The second pass holds the ids in the reversed graph's
    // place, and they take less than its heads alone.
    static std::size_t peakBytes(int N, std::size_t cells);
    // The peak of the analysis of N vertices without an edge: the least that any run of that
    // node count needs besides its graph, whatever pairs are typed.
    static std::size_t leastPeakBytes(int N) { return peakBytes(N, 0); }

private:
    // A search in progress, held as a cell of its vertex's list (see searchFrames).
    struct SearchFrame {
        const Node* cell;
    };

    // The deepest a search could go in any graph of N vertices whose lists hold `cells`.
    static std::size_t searchDepthBound(int N, std::size_t cells) {
        return std::min(static_cast<std::size_t>(N), cells + 1);
    }
    // The deepest a search of `graph` can go.
    static std::size_t deepestSearchIn(const Graph& graph);
    void takeSearchStorage(const Graph& g, const Graph& grev);
    void firstPass(const Graph* grev);
    void secondPass(const Graph* g);
    void reach(const Graph* g, int vid, bool doStack);
    void finish(int vid, bool doStack);
    int innermostVertex(int root) const;

    int N = 0;
    // True once the current pass has reached the vertex.
    VertexFlags wasVisited;
    // The number of components completed so far, which is also the number that the search under
    // way gives to every vertex it reaches.
    int componentCount = 0;
    // The component of each vertex; -1 until the second pass reaches it. Empty in the first pass.
    std::vector<int> compId;
    // Vertices in the order their first-pass searches finished, the last one on top.
    std::stack<int, std::vector<int>> topoStack;
    // The searches under way, outermost first, each held as a cell of its vertex's list: the
    // innermost at the next cell to look at (nullptr once the list is done), every other at the
    // cell it descended through, whose target is the vertex of the next search in. The outermost
    // search's vertex is dfsSCC's vid. Empty between searches; kept as a member so its storage
    // serves every search of both passes.
    std::vector<SearchFrame> searchFrames;
    // The trace lines' storage, kept from line to line.
    Line traceLine;
};

std::size_t StronglyConnectedComponent::peakBytes(int N, std::size_t cells) {
    return AdjacencyLists::reversalBytesFor(N, cells) +
           static_cast<std::size_t>(N) * arrayBytesPerVertex +
           searchDepthBound(N, cells) * sizeof(SearchFrame);
}

// Each search under way but the innermost descended through a cell of its vertex's list, so a
// search goes no deeper than one more than the vertices that have a list, which is never more
// than the bound that the memory check counts.
std::size_t StronglyConnectedComponent::deepestSearchIn(const Graph& graph) {
    std::size_t listed = 0;
    for (int vid = 0; vid < graph.vertexCount(); ++vid)
        listed += graph.getAdjVertices(vid) != nullptr ? 1 : 0;
    return std::min(static_cast<std::size_t>(graph.vertexCount()), listed + 1);
}

StronglyConnectedComponent::StronglyConnectedComponent(const Graph* g) {
    std::cout << "\nSCC Constructor: Creating reverse graph..." << std::endl;
    std::unique_ptr<Graph> grev = g->reverse();
    std::cout << "\nSCC Constructor: Compare to original graph..." << std::endl;
    takeSearchStorage(*g, *grev);
    init();
    firstPass(grev.get());
    // Only the second pass gives vertices their components, so their array is taken once the
    // reversed graph has been given back: the two are never held at once.
    grev.reset();
    compId.resize(N);
    init();
    secondPass(g);
}

// Taken whole before the first pass, so that neither the stack nor the frames grow, and so
// neither copies itself, during a search.
void StronglyConnectedComponent::takeSearchStorage(const Graph& g, const Graph& grev) {
    N = g.vertexCount();
    wasVisited.resize(N);
    std::vector<int> stackStorage;
    stackStorage.reserve(N);
    topoStack = std::stack<int, std::vector<int>>(std::move(stackStorage));
    searchFrames.reserve(std::max(deepestSearchIn(g), deepestSearchIn(grev)));
}

// A search of the reversed graph from every vertex not yet reached, in ascending order: every
// vertex goes onto topoStack as its search finishes.
void StronglyConnectedComponent::firstPass(const Graph* grev) {
    for (int vid = 0; vid < N; ++vid)
        if (!wasVisited[vid])
            dfsSCC(grev, vid, /*doStack=*/true);
}

// A search of the entered graph from each vertex popped from topoStack that no earlier search
// has reached: each such search collects one component.
void StronglyConnectedComponent::secondPass(const Graph* g) {
    std::cout << "\nSCC Constructor Running DFS on ORIGINAL graph, in reverse-post order from "
                 "REVERSE graph...: "
              << std::endl;
    while (!topoStack.empty()) {
        const int nextTopoVid = topoStack.top();
        topoStack.pop();
        if (wasVisited[nextTopoVid])
            continue;
        traceLine << "constructor phase 2:  getting reading to call dfs on vid = " << nextTopoVid;
        traceLine.end();
        dfsSCC(g, nextTopoVid, /*doStack=*/false);
        ++componentCount;
    }
    for (int vid = 0; vid < N; ++vid)
        assert(compId[vid] >= 0 && compId[vid] < componentCount);
}

void StronglyConnectedComponent::init() {
    componentCount = 0;
    wasVisited.clearAll();
    std::fill(compId.begin(), compId.end(), -1);
}

void StronglyConnectedComponent::dfsSCC(const Graph* g, int vid, bool doStack) {
    if (vid < 0 || vid >= N) {
        std::cout << "dfs(): vertex " << vid << " is out of bounds 0, " << N - 1 << ". Abort."
                  << std::endl;
        return;
    }
    assert(searchFrames.empty());
    reach(g, vid, doStack);
    while (!searchFrames.empty()) {
        const Node*& cell = searchFrames.back().cell;
        // A target that a deeper search has reached meanwhile is passed over when its cell comes.
        while (cell != nullptr && wasVisited[cell->id])
            cell = cell->next;
        if (cell != nullptr) {
            reach(g, cell->id, doStack);
            continue;
        }
        // Think of this pop as the return from a nested search: the search one level out resumes
        // after the cell it descended through, whose target is the vertex just finished.
        finish(innermostVertex(vid), doStack);
        searchFrames.pop_back();
        if (!searchFrames.empty())
            searchFrames.back().cell = searchFrames.back().cell->next;
    }
}

// The vertex of the innermost search under way from `root`: the target of the cell that the
// search one level out descended through, or `root` itself when it is the only one.
int StronglyConnectedComponent::innermostVertex(int root) const {
    return searchFrames.size() < 2 ? root : searchFrames[searchFrames.size() - 2].cell->id;
}

// Marks vid as reached by the search under way, gives it that search's component in the second
// pass, and opens its frame. The lists of its targets not yet reached, which the search will
// read next and which lie anywhere in a large graph, are looked up together now, their heads read
// side by side and each first cell fetched, rather than one by one as the search gets to them.
void StronglyConnectedComponent::reach(const Graph* g, int vid, bool doStack) {
    wasVisited.set(vid);
    if (!doStack)
        compId[vid] = componentCount;
    const Node* const first = g->getAdjVertices(vid);
    searchFrames.push_back({first});
    for (const Node* cell = first; cell != nullptr; cell = cell->next)
        if (!wasVisited[cell->id])
            prefetch::forReading(g->getAdjVertices(cell->id));
}

// Every vertex vid could reach unreached has finished before vid itself does.
void StronglyConnectedComponent::finish(int vid, bool doStack) {
    if (!doStack)
        return;
    topoStack.push(vid);
    traceLine << "dfsSCC() pushing " << vid << " onto stack";
    traceLine.end();
}

void StronglyConnectedComponent::printComponents() const {
    std::cout << "\nSTRONGLY CONNECTED COMPONENTS: " << std::endl;
    std::cout << "This graph has " << componentCount
              << " separate components, (each one is numbered, and is strongly-connected)."
              << std::endl;
    std::cout << "Components are listed below per vertex as (vertex id : "
                 "strongly-connected-component id)"
              << std::endl;
    std::cout << std::string(71, '-') << std::endl;
    Line line;
    for (int x = 0; x < N; ++x) {
        line << x << " : " << compId[x];
        line.end();
    }
}

// ---- The console driver ------------------------------------------------------------------------

// The standard streams' buffers and descriptors, which main sets up: declared here, defined
// with the rest of the machinery after main.
namespace machinery {

// Standard input's buffer under std::cin: read(2) in blocks, retrying what a signal interrupted
// and waiting out a descriptor left non-blocking, so that a pause in a pipe or at a terminal is
// never taken for the end of the input. A read that fails, or finds nothing more, is the end;
// one that fails keeps its reason, so that the run is not taken for a whole one.
class StandardInputBuffer : public std::streambuf {
public:
    StandardInputBuffer() = default;
    StandardInputBuffer(const StandardInputBuffer&) = delete;
    StandardInputBuffer& operator=(const StandardInputBuffer&) = delete;

    // The errno of the read that failed, or 0 while none has.
    int failure() const { return failedWith; }

protected:
    int_type underflow() override;

private:
    char buffer[1 << 16];
    int failedWith = 0;
};

// Standard output's buffer under std::cout: what is written collects here and leaves in one
// write(2) whenever the stream is flushed, which every ended line and every read does. A write
// that fails makes the flush fail, which puts the stream in its bad state, and keeps its reason.
class StandardOutputBuffer : public std::streambuf {
public:
    StandardOutputBuffer() { setp(buffer, buffer + sizeof buffer); }
    StandardOutputBuffer(const StandardOutputBuffer&) = delete;
    StandardOutputBuffer& operator=(const StandardOutputBuffer&) = delete;

    // The errno of the write that failed, or 0 while none has.
    int failure() const { return failedWith; }

protected:
    int sync() override { return drain() ? 0 : -1; }
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize size) override;

private:
    bool drain();
    bool writeAll(const char* text, std::size_t size);
    bool fail(int error);

    char buffer[1 << 16];
    int failedWith = 0;
};

// Opens the null device on any of the standard descriptors that the caller left closed, so that
// no file the memory check opens takes its place; false where it cannot, and then nothing can be
// said. scc-draw's reserveStandardDescriptors does the same.
bool reserveStandardDescriptors();

}  // namespace machinery

using machinery::reserveStandardDescriptors;
using machinery::StandardInputBuffer;
using machinery::StandardOutputBuffer;

// What the reader answers once standard input has nothing more to give: a negative value, so
// that the entry phase ends as if the user had typed the ending pair.
constexpr int endOfInputValue = -1;

// The next integer on standard input. A read that fails on something other than a number costs
// the rest of its line and a retry message, and the read is tried again.
int getIntegerInput() {
    int num = 0;
    std::cin >> num;
    while (std::cin.fail()) {
        if (std::cin.eof() || std::cin.bad())
            return endOfInputValue;
        std::cin.clear();
        std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        std::cout << "That's not an integer - please try again: ";
        std::cin >> num;
    }
    return num;
}

// The highest vertex id for N nodes, computed wide enough that no count overflows it.
long long highestId(int N) { return static_cast<long long>(N) - 1; }

// What a run of N vertices needs at its count, so that the pairs typed next are never typed in
// vain: its graph, and the analysis of no edges, and room for a few pairs besides, which a run
// at the largest count accepted can still take in and finish with. They take cells, in the first
// chunk of the graph's, and their place in the analysis; the lines printed meanwhile take heap,
// which glibc's malloc asks of the system in steps of its top pad of 128 KiB and a page.
std::size_t bytesAtTheCount(int N) {
    constexpr std::size_t pairsForeseen = 8;
    constexpr std::size_t heapStep = (std::size_t{128} << 10) + 4096;
    return AdjacencyLists::bytesFor(N) + AdjacencyLists::firstCellsBytes() +
           StronglyConnectedComponent::peakBytes(N, pairsForeseen) + heapStep;
}

// Refuses a graph whose analysis the process could not hold, before the analysis writes a line
// or takes anything: its peak, from the cells that the graph keeps count of.
void ensureRoomForTheAnalysisOf(const Graph& g) {
    ensureRoomFor(StronglyConnectedComponent::peakBytes(g.vertexCount(), g.cellCount()));
}

// One whole run: the entry phase, then the analysis and its report. Returns the exit status.
int runSession() {
    std::cout << "Directed Graphs - Strongly Connnected Components (Solution) \n";
    int N = 5;
    std::cout << " How many nodes do you want in your graph(ex: 10)? ";
    std::cin >> N;
    std::cout << "NOTE: All vertex IDs must be from zero to " << highestId(N) << " (inclusive)"
              << std::endl;
    if (N < 0) {
        std::cout << "The number of nodes cannot be negative. Abort." << std::endl;
        return EXIT_FAILURE;
    }

    // A count whose run could not hold its graph and the analysis of a few pairs ends here, not
    // after the user has typed in the edges; the check before the analysis counts theirs.
    ensureRoomFor(bytesAtTheCount(N));
    const bool isDirected = true;
    Graph g(N, isDirected);
    std::cout << "Enter pairs of ids, or any negative pair of values when done entering pairs"
              << std::endl;
    while (true) {
        std::cout << "\nEnter 2 vertex IDs (an edge pair), each between 0 and " << highestId(N)
                  << " (separated by a space, then return): ";
        const int x = getIntegerInput();
        const int y = getIntegerInput();
        if (x < 0 || y < 0)
            break;
        g.addEdge(x, y);
        g.printAdj();
    }

    std::cout << "\nReady to perform topological sort" << std::endl;
    ensureRoomForTheAnalysisOf(g);
    const StronglyConnectedComponent scc(&g);
    scc.printComponents();
    return EXIT_SUCCESS;
}

// Why standard output could not be written: the reason its buffer kept, where the buffer is the
// program's own.
const char* writeFailureReason() {
    const auto* const buffer = dynamic_cast<const StandardOutputBuffer*>(std::cout.rdbuf());
    return std::strerror(buffer != nullptr && buffer->failure() != 0 ? buffer->failure() : EIO);
}

// The errno of the read of standard input that failed, or 0 where none did, or the buffer is
// not the program's own.
int readFailure() {
    const auto* const buffer = dynamic_cast<const StandardInputBuffer*>(std::cin.rdbuf());
    return buffer != nullptr ? buffer->failure() : 0;
}

// A whole run on the standard streams as they are set, with its failures turned into their
// messages. Returns the exit status.
int runReportingFailures() {
    // A lost line must stop the run: nobody should take a truncated transcript for a whole one.
    std::cout.exceptions(std::ios::badbit);
    try {
        try {
            const int status = runSession();
            // The run went on as at the end of the input, which the failed read is not: its
            // transcript is whole for what was read, and the status says the rest was lost.
            if (readFailure() == 0)
                return status;
            std::cerr << "scc: cannot read standard input: " << std::strerror(readFailure())
                      << std::endl;
            return EXIT_FAILURE;
        } catch (const std::bad_alloc&) {
            std::cout << "Out of memory. Abort." << std::endl;
            return EXIT_FAILURE;
        }
    } catch (const std::ios_base::failure&) {
        // Nothing more can reach standard output, including what is still in its buffer.
        std::cout.exceptions(std::ios::goodbit);
        std::cerr << "scc: cannot write to standard output: " << writeFailureReason() << std::endl;
        return EXIT_FAILURE;
    }
}

int main() {
    // Before anything opens a file: without the null device, nothing can be said.
    if (!reserveStandardDescriptors())
        return EXIT_FAILURE;
    std::ios::sync_with_stdio(false);
    StandardInputBuffer standardInput;
    StandardOutputBuffer standardOutput;
    std::streambuf* const ownInput = std::cin.rdbuf(&standardInput);
    std::streambuf* const ownOutput = std::cout.rdbuf(&standardOutput);
    const int status = runReportingFailures();
    std::cout.rdbuf(ownOutput);
    std::cin.rdbuf(ownInput);
    return status;
}

// ---- The machinery -----------------------------------------------------------------------------

namespace machinery {

// ---- Memory that the process can still be given

constexpr std::size_t unlimitedBytes = std::numeric_limits<std::size_t>::max();

std::string readWholeFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The MemAvailable figure of /proc/meminfo text, in bytes; unlimited where the text has none.
std::size_t parseMemAvailable(const std::string& meminfo) {
    const std::string label = "MemAvailable:";
    const std::size_t at = meminfo.find(label);
    if (at == std::string::npos)
        return unlimitedBytes;
    std::istringstream figure(meminfo.substr(at + label.size()));
    std::size_t kibibytes = 0;
    return figure >> kibibytes ? kibibytes * 1024 : unlimitedBytes;
}

// A cgroup memory file's value in bytes: a number, or "max" (or nothing readable) for no limit.
std::size_t parseCgroupBytes(const std::string& text) {
    std::istringstream figure(text);
    std::size_t bytes = 0;
    return figure >> bytes ? bytes : unlimitedBytes;
}

// The figure of a "name value" line of memory.stat text; `absent` where the text has none.
std::size_t statFigure(const std::string& stat, const char* name, std::size_t absent) {
    std::istringstream lines(stat);
    std::string key;
    for (std::size_t figure = 0; lines >> key >> figure;)
        if (key == name)
            return figure;
    return absent;
}

// The names of a memory cgroup's files, which differ between the two versions of cgroups.
struct MemoryController {
    int version;
    const char* limit;
    const char* usage;
    // The memory.stat lines of the file pages in the page cache, active and inactive, and of
    // those among them still to be written back, counted for the cgroup and all below it, as its
    // usage is.
    const char* activeFile;
    const char* inactiveFile;
    const char* dirty;
    const char* writeback;
};
constexpr MemoryController cgroupV1{1,
                                    "memory.limit_in_bytes",
                                    "memory.usage_in_bytes",
                                    "total_active_file",
                                    "total_inactive_file",
                                    "total_dirty",
                                    "total_writeback"};
constexpr MemoryController cgroupV2{2,
                                    "memory.max",
                                    "memory.current",
                                    "active_file",
                                    "inactive_file",
                                    "file_dirty",
                                    "file_writeback"};

// What one cgroup's memory files hold.
struct CgroupReading {
    std::string limit;
    std::string usage;
    std::string stat;
};

// The page cache a cgroup holds that the kernel can drop at once when the memory is needed: its
// clean file pages, whether or not they were used again (a file read twice sits on the active
// list, and is dropped all the same). Dirty pages and those under writeback must reach the disk
// first.
std::size_t reclaimableBy(const std::string& stat, const MemoryController& controller) {
    const std::size_t cached =
        statFigure(stat, controller.activeFile, 0) + statFigure(stat, controller.inactiveFile, 0);
    const std::size_t unwritten =
        statFigure(stat, controller.dirty, 0) + statFigure(stat, controller.writeback, 0);
    return cached - std::min(cached, unwritten);
}

// The room a cgroup leaves: its limit less its working set, the memory it holds that could only
// be made free by swapping or killing. A v1 cgroup also states the least limit of the hierarchy
// above it, which a container may not show as folders. A usage that cannot be read is taken as
// none, rather than refusing every run.
std::size_t roomLeftBy(const CgroupReading& cgroup, const MemoryController& controller) {
    const std::size_t limit =
        std::min(parseCgroupBytes(cgroup.limit),
                 statFigure(cgroup.stat, "hierarchical_memory_limit", unlimitedBytes));
    if (limit == unlimitedBytes)
        return unlimitedBytes;
    const std::size_t read = parseCgroupBytes(cgroup.usage);
    const std::size_t usage = read == unlimitedBytes ? 0 : read;
    const std::size_t workingSet = usage - std::min(usage, reclaimableBy(cgroup.stat, controller));
    return workingSet >= limit ? 0 : limit - workingSet;
}

// Whether a comma-separated list of cgroup controllers or mount options names the memory
// controller.
bool namesMemory(const std::string& commaList) {
    return ("," + commaList + ",").find(",memory,") != std::string::npos;
}

// A memory cgroup whose limit binds this process: its own, or one of its ancestors.
struct LimitingCgroup {
    std::string folder;
    const MemoryController* controller;
};

// Where a cgroup hierarchy is mounted, from /proc/self/mountinfo text: the mount point, and the
// cgroup that the mount shows at that point (its root, "/" for the whole hierarchy).
struct CgroupMount {
    std::string point;
    std::string root;
};

// The mount of the memory controller's hierarchy: for v1 a "cgroup" file system whose options
// name "memory", for v2 the "cgroup2" file system. Mount points are taken as they are written,
// since no cgroup file system is mounted at a name with blanks. A later mount at the same point
// hides an earlier one, so the last one found counts.
std::optional<CgroupMount> findCgroupMount(const std::string& mountinfo,
                                           const MemoryController& controller) {
    std::optional<CgroupMount> found;
    std::istringstream lines(mountinfo);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point, field;
        fields >> id >> parent >> device >> root >> point;
        while (fields >> field && field != "-") {
        }
        std::string type, source, options;
        fields >> type >> source >> options;
        if (controller.version == 1 ? type == "cgroup" && namesMemory(options) : type == "cgroup2")
            found = CgroupMount{point, root};
    }
    return found;
}

// The path of this process's cgroup in the memory controller's hierarchy, from
// /proc/self/cgroup text: the v1 line that names "memory", or the v2 line "0::path".
std::optional<std::string> findCgroupPath(const std::string& procSelfCgroup,
                                          const MemoryController& controller) {
    std::istringstream lines(procSelfCgroup);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        if (controller.version == 1 ? namesMemory(controllers) : line.compare(0, 3, "0::") == 0)
            return line.substr(second + 1);
    }
    return std::nullopt;
}

// The part of a cgroup's path below a mount's root: empty for the root itself, and for a path
// outside the root, which is how a container's mount of its own cgroup looks (see below).
std::string pathBelow(const std::string& path, const std::string& root) {
    if (root == "/")
        return path == "/" ? "" : path;
    if (path == root || path.rfind(root + "/", 0) == 0)
        return path.substr(root.size());
    return "";
}

// How many levels a mount's root lies above the root of the process's cgroup namespace, which
// mountinfo writes as "/.." once a level (a mount made outside the namespace, seen from inside
// it); 0 for a root inside the namespace.
std::size_t levelsAboveNamespace(const std::string& root) {
    std::size_t levels = 0;
    std::size_t at = 0;
    for (; root.compare(at, 3, "/..") == 0 && (at + 3 == root.size() || root[at + 3] == '/');
         at += 3)
        ++levels;
    // A root beside the namespace's ("/../other") shows no ancestor of the process.
    return at == root.size() ? levels : 0;
}

// A cgroup's path inside its namespace as it stands below the namespace's root: "" for the root.
std::string belowNamespaceRoot(const std::string& path) { return path == "/" ? "" : path; }

// The namespace's root, as a path below the mount point `point`, `levels` deep: the folder below
// which `path` holds this process, found by its cgroup.procs; none where no folder does.
using CgroupFinder = std::function<std::optional<std::string>(
    const std::string& point, std::size_t levels, const std::string& path)>;

// What /proc/self tells of the process's cgroups: its cgroup in each hierarchy, and the mounts;
// and how to find the process's cgroup in a mount whose root lies outside its namespace.
struct CgroupTables {
    std::string cgroup;     // /proc/self/cgroup
    std::string mountinfo;  // /proc/self/mountinfo
    CgroupFinder findBelow;
};

// The folders of every cgroup whose limit binds this process, its own first, then each ancestor
// up to the mount point, in both versions of cgroups (a machine may run the two side by side).
// A container's mount may show its own cgroup at the mount point while /proc/self/cgroup names
// it by the host's path: the path then lies outside the mount's root, and the mount point is
// the process's own cgroup. In a cgroup namespace of its own (as container runtimes make them)
// the process's path is inside the namespace, and a mount made outside it has its root above
// the namespace's: the process's cgroup is then looked for below the mount point, and where it
// cannot be found, the mount point still bounds it as an ancestor.
std::vector<LimitingCgroup> limitingCgroups(const CgroupTables& tables) {
    std::vector<LimitingCgroup> cgroups;
    for (const MemoryController* controller : {&cgroupV1, &cgroupV2}) {
        const std::optional<std::string> path = findCgroupPath(tables.cgroup, *controller);
        const std::optional<CgroupMount> mount = findCgroupMount(tables.mountinfo, *controller);
        if (!path || !mount)
            continue;
        const std::size_t levels = levelsAboveNamespace(mount->root);
        std::string below;
        if (levels == 0) {
            below = pathBelow(*path, mount->root);
        } else if (tables.findBelow) {
            const std::optional<std::string> found = tables.findBelow(mount->point, levels, *path);
            below = found ? *found + belowNamespaceRoot(*path) : "";
        }
        for (;;) {
            cgroups.push_back({mount->point + below, controller});
            if (below.empty())
                break;
            below.erase(below.rfind('/'));
        }
    }
    return cgroups;
}

std::size_t machineRoom() { return parseMemAvailable(readWholeFile("/proc/meminfo")); }

std::vector<std::string> subfolders(const std::string& folder) {
    std::vector<std::string> names;
    DIR* const listing = opendir(folder.c_str());
    for (dirent* entry; listing != nullptr && (entry = readdir(listing)) != nullptr;)
        if (entry->d_type == DT_DIR && entry->d_name[0] != '.')
            names.push_back(std::string("/") + entry->d_name);
    if (listing != nullptr)
        closedir(listing);
    return names;
}

bool holdsThisProcess(const std::string& folder) {
    std::istringstream processes(readWholeFile((folder + "/cgroup.procs").c_str()));
    const long self = getpid();
    for (long process = 0; processes >> process;)
        if (process == self)
            return true;
    return false;
}

// The folders `levels` below the mount point, each tried as the namespace's root.
std::optional<std::string> findNamespaceRoot(const std::string& point, std::size_t levels,
                                             const std::string& path) {
    std::vector<std::string> candidates = {""};
    for (std::size_t level = 0; level < levels; ++level) {
        std::vector<std::string> deeper;
        for (const std::string& candidate : candidates)
            for (const std::string& name : subfolders(point + candidate))
                deeper.push_back(candidate + name);
        candidates = std::move(deeper);
    }
    for (const std::string& candidate : candidates)
        if (holdsThisProcess(point + candidate + belowNamespaceRoot(path)))
            return candidate;
    return std::nullopt;
}

// The least room that any cgroup binding this process leaves.
std::size_t cgroupRoom() {
    std::size_t room = unlimitedBytes;
    const CgroupTables tables{readWholeFile("/proc/self/cgroup"),
                              readWholeFile("/proc/self/mountinfo"), findNamespaceRoot};
    for (const LimitingCgroup& cgroup : limitingCgroups(tables)) {
        const std::string folder = cgroup.folder + "/";
        const CgroupReading reading{readWholeFile((folder + cgroup.controller->limit).c_str()),
                                    readWholeFile((folder + cgroup.controller->usage).c_str()),
                                    readWholeFile((folder + "memory.stat").c_str())};
        room = std::min(room, roomLeftBy(reading, *cgroup.controller));
    }
    return room;
}

// A limit of the process, and the bytes it counts as held against it.
struct HeldUnderLimit {
    int resource;
    std::size_t held;
};

// What a limit leaves beyond what it counts as held.
std::size_t roomUnder(HeldUnderLimit counted) {
    rlimit limit{};
    if (getrlimit(counted.resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return unlimitedBytes;
    return counted.held >= limit.rlim_cur ? 0 : limit.rlim_cur - counted.held;
}

// The lower of what the two address-space limits leave: RLIMIT_AS (ulimit -v) beyond all the
// address space this process holds, and RLIMIT_DATA (ulimit -d), which Linux sets against its
// private writable mappings, the pages mapped for the graph among them, beyond its data.
std::size_t addressSpaceRoom() {
    // statm: size, resident, shared, text, lib, data (with the stack), in pages.
    std::istringstream statm(readWholeFile("/proc/self/statm"));
    std::size_t size = 0, resident = 0, shared = 0, text = 0, lib = 0, data = 0;
    statm >> size >> resident >> shared >> text >> lib >> data;
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return std::min(roomUnder({RLIMIT_AS, size * page}), roomUnder({RLIMIT_DATA, data * page}));
}

void ensureRoomFor(std::size_t bytes) {
    if (bytes > std::min({machineRoom(), cgroupRoom(), addressSpaceRoom()}))
        throw std::bad_alloc();
}

// The member functions below are declared in their classes and defined here, inline as a
// definition in the class would be: the compiler then weighs them for inlining as it did there.

// ---- Mapped pages

inline MappedPages::MappedPages(std::size_t size) : bytes(size) {
    if (bytes == 0)
        return;
    void* const pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    if (bytes >= hugePageBytes)
        madvise(pages, bytes, MADV_HUGEPAGE);
    start = pages;
}

inline MappedPages::~MappedPages() {
    if (start != nullptr)
        munmap(start, bytes);
}

inline MappedPages::MappedPages(MappedPages&& other) noexcept
    : bytes(std::exchange(other.bytes, 0)), start(std::exchange(other.start, nullptr)) {}

// ---- The lists' storage

// Where list cells are carved from: chunks of pages that never move, released whole with their
// owner, so that no Node* a list has handed out ever dangles and no release walks a list.
//
// Under AddressSanitizer, as LLVM's bump allocator does for its slabs, every cell of a chunk stays
// poisoned until a cell is placed in it, and each block is followed by a poisoned cell of its
// own, so that a read of a cell not yet placed, or past the last cell of a block, is reported.
class CellArena {
    static_assert(std::is_trivially_destructible_v<Node>, "cells are released without a walk");

public:
    // Chunks grow from a page for a small graph to a few megabytes for a large one.
    static constexpr std::size_t firstChunkSize = 256;

    CellArena() = default;
    CellArena(const CellArena&) = delete;
    CellArena& operator=(const CellArena&) = delete;
    ~CellArena() {
        for (const MappedPages& chunk : chunks)
            unpoison(chunk.data(), chunk.size());
    }

    // Room for `count` cells side by side, not yet constructed.
    Node* take(std::size_t count) {
        const std::size_t room = count + cellsAfterBlock;
        if (room > freeCount) {
            const std::size_t chunkSize = std::max(room, nextChunkSize);
            chunks.emplace_back(chunkSize * sizeof(Node));
            freeCells = static_cast<Node*>(chunks.back().data());
            freeCount = chunkSize;
            poison(freeCells, chunkSize * sizeof(Node));
            nextChunkSize = std::min(2 * nextChunkSize, largestChunkSize);
        }
        Node* const taken = freeCells;
        freeCells += room;
        freeCount -= room;
        return taken;
    }

    // The cell for `id` in `slot`, room that take handed out.
    static Node* place(Node* slot, int id) {
        unpoison(slot, sizeof(Node));
        return new (slot) Node(id);
    }

private:
#ifdef SCC_POISONS_CELLS
    static constexpr std::size_t cellsAfterBlock = 1;
    static void poison(const void* room, std::size_t bytes) {
        __asan_poison_memory_region(room, bytes);
    }
    static void unpoison(const void* room, std::size_t bytes) {
        __asan_unpoison_memory_region(room, bytes);
    }
#else
    static constexpr std::size_t cellsAfterBlock = 0;
    static void poison(const void*, std::size_t) {}
    static void unpoison(const void*, std::size_t) {}
#endif

    static constexpr std::size_t largestChunkSize = std::size_t{1} << 18;
    std::size_t nextChunkSize = firstChunkSize;
    std::vector<MappedPages> chunks;
    Node* freeCells = nullptr;
    std::size_t freeCount = 0;
};

// One vertex's list. All zero is the empty list that nothing has been reserved for.
//
// A list's cells sit side by side in blocks: the first holds the cells reserved for the list, or
// else four, a cache line; each later block holds as many as all the blocks before it, so a list
// of n cells spans about log2(n) blocks and never wastes more than half of its room. A walk along
// `next` thus touches a few cache lines, not one per cell.
struct ListHead {
    // The first cell, once the list has one; where the first cell will go, when cells are reserved.
    Node* first;
    std::uint32_t length : 31;
    // Whether an id ever followed a larger one; a list whose ids only grew cannot hold an id
    // above its last, so an append of such an id need not search it.
    std::uint32_t hasDescended : 1;
    // Cells set aside for the list in one block before its first append.
    std::uint32_t reservedCells;
};

static_assert(std::is_trivial_v<ListHead>, "list heads are never constructed or destroyed");

// A list's first block fills a cache line, unless cells were reserved for it (docs/performance.md
// has what smaller blocks would save and cost).
constexpr std::uint32_t firstBlockCells = 4;

inline std::uint32_t firstBlockSize(const ListHead& list) {
    return list.reservedCells > 0 ? list.reservedCells : firstBlockCells;
}

inline AdjacencyLists::AdjacencyLists(int N)
    : headPages(static_cast<std::size_t>(N) * sizeof(ListHead)),
      heads(static_cast<ListHead*>(headPages.data())),
      arena(std::make_unique<CellArena>()),
      vertices(N) {}

inline AdjacencyLists::~AdjacencyLists() = default;

inline const Node* AdjacencyLists::first(int v) const {
    return heads[v].length > 0 ? heads[v].first : nullptr;
}

// The end of a list, found by hopping from block to block.
inline AdjacencyLists::End AdjacencyLists::endOf(int v) const {
    const ListHead& list = heads[v];
    if (list.length == 0)
        return {nullptr, false};
    Node* block = list.first;
    // `block` holds the cells from index `start` on, `size` of them.
    std::uint32_t start = 0;
    std::uint32_t size = firstBlockSize(list);
    while (start + size < list.length) {
        block = block[size - 1].next;
        start += size;
        size = start;
    }
    return {block + (list.length - 1 - start), start + size == list.length};
}

// A list whose ids only grew holds none above its last.
inline bool AdjacencyLists::mayHold(int va, int vb, const Node* last) const {
    return last != nullptr && (heads[va].hasDescended != 0 || vb <= last->id);
}

inline void AdjacencyLists::append(int va, int vb, End end) {
    ListHead& list = heads[va];
    Node* const added = CellArena::place(slotAfter(list, end), vb);
    if (end.last == nullptr) {
        list.first = added;
    } else {
        end.last->next = added;
        list.hasDescended |= vb < end.last->id ? 1U : 0U;
    }
    ++list.length;
    ++cells;
}

// Where the next cell of a list goes: the room after its last cell, or a new block, as large as
// all the blocks before it, when that cell fills its block.
inline Node* AdjacencyLists::slotAfter(const ListHead& list, End end) {
    if (end.last == nullptr)
        return list.reservedCells > 0 ? list.first : arena->take(firstBlockCells);
    return end.fillsBlock ? arena->take(list.length) : end.last + 1;
}

inline std::size_t AdjacencyLists::bytesFor(int N) {
    return static_cast<std::size_t>(N) * sizeof(ListHead);
}

// Its heads, and its cells, which it takes as one array.
inline std::size_t AdjacencyLists::reversalBytesFor(int N, std::size_t cells) {
    return bytesFor(N) + cells * sizeof(Node);
}

inline std::size_t AdjacencyLists::firstCellsBytes() {
    return CellArena::firstChunkSize * sizeof(Node);
}

// A place among the cells of all lists, taken list by list in ascending order of vertex.
class AdjacencyLists::Cursor {
public:
    explicit Cursor(const AdjacencyLists& all) : lists(all) { skipEmptyLists(); }

    bool isAtEnd() const { return cell == nullptr; }
    int source() const { return vertex; }
    int target() const { return cell->id; }
    void advance() {
        cell = cell->next;
        skipEmptyLists();
    }

private:
    void skipEmptyLists() {
        while (cell == nullptr && ++vertex < lists.vertices) {
            cell = lists.first(vertex);
            // The lists of the coming vertices lie anywhere: fetch one a few vertices ahead.
            const int ahead = std::min(vertex + prefetch::listsAhead, lists.vertices - 1);
            prefetch::forReading(lists.first(ahead));
        }
    }

    const AdjacencyLists& lists;
    int vertex = -1;
    const Node* cell = nullptr;
};

// Each visit appends to the target's list in `reversed`: it reads that list's head and
// writes its last cell, and in a large graph both lie anywhere. So the cursor runs `lookahead`
// cells ahead of the visits, fetching each target's head as it passes, and halfway, once that
// head has arrived, the cell the append will write.
template <typename Visit>
void AdjacencyLists::forEachCellAhead(const AdjacencyLists& reversed, Visit visit) const {
    constexpr std::size_t lookahead = prefetch::cellsAhead;
    struct Edge {
        int source;
        int target;
    };
    // The edges passed but not yet visited, the i-th at pending[i % lookahead].
    Edge pending[lookahead];
    std::size_t passed = 0;
    Cursor ahead(*this);
    auto pass = [&] {
        pending[passed % lookahead] = {ahead.source(), ahead.target()};
        prefetch::forWriting(&reversed.heads[ahead.target()]);
        ahead.advance();
        ++passed;
    };
    while (passed < lookahead && !ahead.isAtEnd())
        pass();
    for (std::size_t i = 0; i < passed; ++i) {
        if (i + prefetch::appendSlotAhead < passed) {
            const std::size_t slotOwner = (i + prefetch::appendSlotAhead) % lookahead;
            const ListHead& list = reversed.heads[pending[slotOwner].target];
            prefetch::forWriting(list.first + list.length);
        }
        // Taken out before the cursor passes the next edge into its slot.
        const Edge edge = pending[i % lookahead];
        if (!ahead.isAtEnd())
            pass();
        visit(edge.source, edge.target);
    }
}

// Each list's final length is given as one block taken
// from a single array, so that the appends to each list fill a range of its own, in order. An
// undirected graph lists each edge under both ends, so each of its lists is as long as the
// cells naming its vertex, however many times the reversal offers each id; the reversal takes
// as many cells as the graph, either way. The in-degrees are counted in an array of their own,
// a quarter the size of the heads, so that the counting misses the cache far less often; the
// heads are then written once, in order.
inline void AdjacencyLists::reserveReversalOf(const AdjacencyLists& entered) {
    std::vector<std::uint32_t> inDegree(static_cast<std::size_t>(vertices));
    for (Cursor cell(entered); !cell.isAtEnd(); cell.advance())
        ++inDegree[cell.target()];
    Node* range = arena->take(entered.cellCount());
    for (int v = 0; v < vertices; ++v) {
        if (inDegree[v] > 0) {
            heads[v].reservedCells = inDegree[v];
            heads[v].first = range;
        }
        range += inDegree[v];
    }
}
// ---- Standard input and output

// Waits until `fd` is ready for `events` (POLLIN, POLLOUT), through any signal; false if it
// cannot be waited on. A descriptor that another process shares and made non-blocking answers a
// read or a write with "try again" where it would otherwise wait, and the program waits here
// instead (scc-draw's reading and writing wait the same way).
bool waitUntilReady(int fd, short events) {
    pollfd stream{fd, events, 0};
    int ready = 0;
    while ((ready = poll(&stream, 1, -1)) < 0 && errno == EINTR) {
    }
    return ready == 1;
}

inline StandardInputBuffer::int_type StandardInputBuffer::underflow() {
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got > 0) {
            setg(buffer, buffer, buffer + got);
            return traits_type::to_int_type(*gptr());
        }
        const bool isPause = got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        if ((got < 0 && errno == EINTR) || (isPause && waitUntilReady(STDIN_FILENO, POLLIN)))
            continue;
        if (got < 0)
            failedWith = errno;
        return traits_type::eof();
    }
}

inline StandardOutputBuffer::int_type StandardOutputBuffer::overflow(int_type c) {
    if (!drain())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

inline std::streamsize StandardOutputBuffer::xsputn(const char* text, std::streamsize size) {
    if (size > epptr() - pptr()) {
        if (!drain())
            return 0;
        // Too long for the buffer: it goes out as it stands, after what came before it.
        if (size > epptr() - pptr())
            return writeAll(text, static_cast<std::size_t>(size)) ? size : 0;
    }
    std::memcpy(pptr(), text, static_cast<std::size_t>(size));
    pbump(static_cast<int>(size));
    return size;
}

inline bool StandardOutputBuffer::drain() {
    const bool written = writeAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer, buffer + sizeof buffer);
    return written;
}

// Retries what a signal interrupted and what a pipe took only in part, and waits out a standard
// output that another process made non-blocking (a pipe it shares) until it takes more.
// scc-draw's writeAll does the same.
inline bool StandardOutputBuffer::writeAll(const char* text, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(STDOUT_FILENO, text, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitUntilReady(STDOUT_FILENO, POLLOUT))
                return fail(errno);
            continue;
        }
        if (written <= 0)
            return fail(written < 0 ? errno : EIO);
        text += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

inline bool StandardOutputBuffer::fail(int error) {
    failedWith = error;
    return false;
}

// ---- The line builder

inline Line& Line::operator<<(int value) {
    if (value < 0)
        append("-", 1);
    // The digits are written last first into a scratch, then copied over with a fixed-size copy,
    // which takes a few instructions where one of the exact length would call memcpy.
    char scratch[2 * copiedDigits];
    char* const digitsEnd = scratch + copiedDigits;
    const char* const digits = writeDigits(digitsEnd, magnitudeOf(value));
    std::memcpy(room(copiedDigits), digits, copiedDigits);
    used += static_cast<std::size_t>(digitsEnd - digits);
    return *this;
}

inline void Line::end() {
    append("\n", 1);
    std::streambuf* const out = std::cout.rdbuf();
    const auto size = static_cast<std::streamsize>(used);
    if (out->sputn(text.data(), size) != size || out->pubsync() != 0)
        std::cout.setstate(std::ios::badbit);
    used = 0;
}

inline unsigned Line::magnitudeOf(int value) {
    const auto bits = static_cast<unsigned>(value);
    return value < 0 ? 0U - bits : bits;
}

// Writes the decimal digits of n so that they end just before `end`, and returns where they
// begin.
inline char* Line::writeDigits(char* end, unsigned n) {
    char* begin = end;
    do {
        *--begin = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    return begin;
}

// Where the next `size` characters of the line go.
inline char* Line::room(std::size_t size) {
    if (used + size > text.size())
        text.resize(2 * (used + size));
    return text.data() + used;
}

inline void Line::append(const char* piece, std::size_t size) {
    std::memcpy(room(size), piece, size);
    used += size;
}

// ---- The standard descriptors

// Standard input and output get the null device read-only, so that reading meets the end of
// input and writing fails, as on the closed descriptor; standard error gets it for writing.
bool reserveStandardDescriptors() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        if (open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY) != fd)
            return false;
    }
    return true;
}

}  // namespace machinery
