// Strongly connected components of a directed graph typed in at the console.
//
// The user gives a node count, then edge pairs until a pair holding a negative value; after every
// other pair the adjacency lists are printed, together with any refusal (an id out of range, a
// self-loop, a repeated edge). Kosaraju's two-pass search then numbers the components: the first
// pass searches the reversed graph and stacks vertices as their searches finish, the second pops
// them and searches the entered graph, one component per search. Both passes trace what they do.
//
// The output is a contract, byte for byte: people pipe prepared input in and compare transcripts.
// Every line is ended with a line break and a flush, so a terminal or a program on a pipe sees it
// at once; std::cin is tied to std::cout, so every prompt is flushed before a read waits.

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <limits>
#include <memory>
#include <new>
#include <stack>
#include <string>
#include <vector>

// One cell of an adjacency list: the vertex an edge leads to.
struct Node {
    int id;
    Node* next;

    explicit Node(int _id) : id(_id), next(nullptr) {}
};

// A graph over the vertex ids 0 to N-1 as one singly linked list per vertex. Each list holds its
// targets in the order they were accepted; no list holds an id twice, its own vertex, or an id
// outside the graph. The graph owns every cell of every list.
class Graph {
public:
    // N vertices, N >= 0, and no edges.
    Graph(int N, bool _isDirected);
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    // The same vertices with every edge turned round. Each list of the result holds its sources
    // in ascending order, whatever order the edges were entered in.
    std::unique_ptr<Graph> reverse() const;

    void addEdge(int va, int vb);
    void addAdj(int va, int vb);
    const Node* getAdjVertices(int vid) const;
    int vertexCount() const { return p_vertexCount; }
    int edgeCount() const { return p_edgeCount; }
    void printAdj() const;

private:
    bool isInRange(int vid) const { return vid >= 0 && vid < p_vertexCount; }
    bool isListed(int va, int vb) const;

    std::unique_ptr<Node*[]> adj;
    // The last cell of each list, so that an append need not walk to it.
    std::unique_ptr<Node*[]> tails;
    // Whether each list's ids have only grown so far; such a list cannot hold an id above its last.
    std::vector<bool> isAscending;
    // Every cell of every list, in the order they were added. A deque never moves what it holds,
    // so the lists can link its cells, and it releases them all at once, however long a list is.
    std::deque<Node> cells;
    // Calls of addEdge that passed the bounds and self-loop rules, repeated edges included.
    int p_edgeCount = 0;
    int p_vertexCount = 0;
    bool isDirected = false;
};

// Writes a finished line, line break included, straight to standard output's buffer and flushes
// it: the printout writes a line per vertex after every pair, so this is the program's hottest
// path. A failure is reported through the stream's state, as any other write's is.
void writeWholeLine(const char* line, std::streamsize size) {
    std::streambuf* const out = std::cout.rdbuf();
    if (out->sputn(line, size) != size || out->pubsync() != 0)
        std::cout.setstate(std::ios::badbit);
}

// The most characters that an int takes in decimal: a sign and ten digits.
constexpr std::size_t maxNumberLength = std::numeric_limits<int>::digits10 + 2;

// Writes value in decimal at out, which has room for maxNumberLength characters, and returns the
// end of what it wrote.
char* writeNumber(char* out, int value) {
    return std::to_chars(out, out + maxNumberLength, value).ptr;
}

Graph::Graph(int N, bool _isDirected)
    : adj(new Node*[N]()),
      tails(new Node*[N]()),
      isAscending(N, true),
      p_vertexCount(N),
      isDirected(_isDirected) {}

std::unique_ptr<Graph> Graph::reverse() const {
    auto reversed = std::make_unique<Graph>(p_vertexCount, isDirected);
    for (int source = 0; source < p_vertexCount; ++source)
        for (const Node* cell = adj[source]; cell != nullptr; cell = cell->next)
            reversed->addEdge(cell->id, source);
    return reversed;
}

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
    if (isListed(va, vb)) {
        std::cout << "addAdj(): duplicate adjacency " << vb << " already exists for " << va
                  << ". Ignorning add for " << vb << std::endl;
        return;
    }
    Node* const added = &cells.emplace_back(vb);
    Node*& tail = tails[va];
    if (tail == nullptr) {
        adj[va] = added;
    } else {
        isAscending[va] = isAscending[va] && vb > tail->id;
        tail->next = added;
    }
    tail = added;
}

// Whether the list of va holds vb. A list whose ids have only grown cannot hold one above its
// last, so only the other lists are searched. A reversal offers every list its ids in ascending
// order, so it never searches, and it stays linear however many edges lead to one vertex.
bool Graph::isListed(int va, int vb) const {
    const Node* const tail = tails[va];
    if (tail == nullptr || (isAscending[va] && vb > tail->id))
        return false;
    for (const Node* cell = adj[va]; cell != nullptr; cell = cell->next)
        if (cell->id == vb)
            return true;
    return false;
}

const Node* Graph::getAdjVertices(int vid) const {
    return isInRange(vid) ? adj[vid] : nullptr;
}

void Graph::printAdj() const {
    std::cout << "\nAdjacencies: All Vertices and their respective adj lists:" << std::endl;
    // A list line can be as long as the graph is large; it is built whole, line break included,
    // so that it leaves in a single write however long it is.
    std::string line;
    for (int v = 0; v < p_vertexCount; ++v) {
        std::size_t targets = 0;
        for (const Node* cell = adj[v]; cell != nullptr; cell = cell->next)
            ++targets;
        // Room for the vertex, every target, and the separators and line break after them.
        line.resize((targets + 2) * (maxNumberLength + 2));
        char* const begin = line.data();
        char* out = writeNumber(begin, v);
        out = std::copy_n("-> ", 3, out);
        for (const Node* cell = adj[v]; cell != nullptr; cell = cell->next) {
            out = writeNumber(out, cell->id);
            out = std::copy_n(", ", 2, out);
        }
        *out++ = '\n';
        writeWholeLine(begin, out - begin);
    }
}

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

private:
    // A search in progress: its vertex and the next cell of that vertex's list to look at.
    struct SearchFrame {
        int vertex;
        const Node* nextCell;
    };

    void reach(const Graph* g, int vid);
    void finish(int vid, bool doStack);

    int N = 0;
    // True once the current pass has reached the vertex.
    std::vector<bool> wasVisited;
    // The number of components completed so far, which is also the number that the search under
    // way gives to every vertex it reaches.
    int componentCount = 0;
    // The component of each vertex; -1 until the second pass reaches it.
    std::vector<int> compId;
    // Vertices in the order their first-pass searches finished, the last one on top.
    std::stack<int> topoStack;
    // The searches under way, innermost last. Empty between searches; kept as a member so its
    // storage serves every search of both passes.
    std::vector<SearchFrame> searchFrames;
};

StronglyConnectedComponent::StronglyConnectedComponent(const Graph* g) {
    std::cout << "\nSCC Constructor: Creating reverse graph..." << std::endl;
    std::unique_ptr<Graph> grev = g->reverse();
    std::cout << "\nSCC Constructor: Compare to original graph..." << std::endl;

    N = g->vertexCount();
    wasVisited.resize(N);
    compId.resize(N);
    init();
    for (int vid = 0; vid < N; ++vid)
        if (!wasVisited[vid])
            dfsSCC(grev.get(), vid, true);
    grev.reset();

    init();
    std::cout << "\nSCC Constructor Running DFS on ORIGINAL graph, in reverse-post order from "
                 "REVERSE graph...: "
              << std::endl;
    while (!topoStack.empty()) {
        const int nextTopoVid = topoStack.top();
        topoStack.pop();
        if (wasVisited[nextTopoVid])
            continue;
        std::cout << "constructor phase 2:  getting reading to call dfs on vid = " << nextTopoVid
                  << std::endl;
        dfsSCC(g, nextTopoVid, false);
        ++componentCount;
    }
    for (int vid = 0; vid < N; ++vid)
        assert(compId[vid] >= 0 && compId[vid] < componentCount);
}

void StronglyConnectedComponent::init() {
    componentCount = 0;
    for (int vid = 0; vid < N; ++vid) {
        wasVisited[vid] = false;
        compId[vid] = -1;
    }
}

void StronglyConnectedComponent::dfsSCC(const Graph* g, int vid, bool doStack) {
    if (vid < 0 || vid >= N) {
        std::cout << "dfs(): vertex " << vid << " is out of bounds 0, " << N - 1 << ". Abort."
                  << std::endl;
        return;
    }
    assert(searchFrames.empty());
    reach(g, vid);
    while (!searchFrames.empty()) {
        SearchFrame& frame = searchFrames.back();
        if (frame.nextCell == nullptr) {
            // Think of this pop as the return from a nested search.
            const int finished = frame.vertex;
            searchFrames.pop_back();
            finish(finished, doStack);
            continue;
        }
        // Advance the cursor before descending: the frame below must resume at the next cell,
        // and a target reached meanwhile by a deeper search is passed over when its cell comes.
        const Node* cell = frame.nextCell;
        frame.nextCell = cell->next;
        if (!wasVisited[cell->id])
            reach(g, cell->id);
    }
}

// Marks vid as reached by the search under way and opens its frame.
void StronglyConnectedComponent::reach(const Graph* g, int vid) {
    wasVisited[vid] = true;
    compId[vid] = componentCount;
    searchFrames.push_back({vid, g->getAdjVertices(vid)});
}

// Every vertex vid could reach unreached has finished before vid itself does.
void StronglyConnectedComponent::finish(int vid, bool doStack) {
    if (!doStack)
        return;
    topoStack.push(vid);
    std::cout << "dfsSCC() pushing " << vid << " onto stack" << std::endl;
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
    for (int x = 0; x < N; ++x)
        std::cout << x << " : " << compId[x] << std::endl;
}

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
long long highestId(int N) {
    return static_cast<long long>(N) - 1;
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
    const StronglyConnectedComponent scc(&g);
    scc.printComponents();
    return EXIT_SUCCESS;
}

int main() {
    std::ios::sync_with_stdio(false);
    // A lost line must stop the run: nobody should take a truncated transcript for a whole one.
    std::cout.exceptions(std::ios::badbit);
    try {
        try {
            return runSession();
        } catch (const std::bad_alloc&) {
            std::cout << "Out of memory. Abort." << std::endl;
            return EXIT_FAILURE;
        }
    } catch (const std::ios_base::failure&) {
        // Nothing more can reach standard output, including what is still in its buffer.
        std::cout.exceptions(std::ios::goodbit);
        std::cerr << "scc: cannot write to standard output" << std::endl;
        return EXIT_FAILURE;
    }
}
