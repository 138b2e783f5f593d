// The geometry of laid-out pictures, read back from their SVG with a real XML parser: labels,
// boxes, vertices and edges, whole and composed.

#include <graphviz/gvc.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "draw/draw_run.h"
#include "layout/layout_budget.h"
#include "picture/picture_parts.h"
#include "transcript/transcript.h"

namespace {

// What an SVG shows of a picture, for its geometry: the text of every box's label, as a box of
// its own, and points along every edge's path.
struct PictureGeometry {
    struct TextBox {
        double left, top, right, bottom;
        std::string text;
    };
    struct Circle {
        double x, y, radius;
    };
    std::vector<TextBox> labels;
    std::vector<std::pair<std::string, std::vector<std::pair<double, double>>>> edges;
    std::map<std::string, TextBox> boxes;  // by name (cluster_0, ...), as the rectangle drawn
    std::map<int, Circle> vertices;        // by id, as the outermost outline drawn
};

std::string propertyOf(xmlNode* element, const char* name) {
    xmlChar* const value = xmlGetProp(element, BAD_CAST name);
    std::string text = value == nullptr ? "" : reinterpret_cast<const char*>(value);
    xmlFree(value);
    return text;
}

std::string textOf(xmlNode* element) {
    xmlChar* const content = xmlNodeGetContent(element);
    std::string text = content == nullptr ? "" : reinterpret_cast<const char*>(content);
    xmlFree(content);
    return text;
}

xmlNode* childNamed(xmlNode* element, const char* name) {
    for (xmlNode* child = element->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE && xmlStrEqual(child->name, BAD_CAST name))
            return child;
    return nullptr;
}

// A label's text as wide as its letters could be (0.6 of the font's size each; Times's letters
// are narrower), from its ascent to its descent.
PictureGeometry::TextBox boxOfText(xmlNode* text) {
    const double x = std::stod(propertyOf(text, "x"));
    const double y = std::stod(propertyOf(text, "y"));
    const double size = std::stod(propertyOf(text, "font-size"));
    const std::string content = textOf(text);
    const double width = 0.6 * size * static_cast<double>(content.size());
    const std::string anchor = propertyOf(text, "text-anchor");
    const double left = anchor == "end" ? x - width : anchor == "middle" ? x - width / 2 : x;
    return {left, y - 0.8 * size, left + width, y + 0.25 * size, content};
}

// Points along a path of cubic Bezier pieces, as Graphviz writes an edge: M x,y C x,y x,y x,y ...
std::vector<std::pair<double, double>> pointsAlong(const std::string& path) {
    std::vector<double> numbers;
    for (std::size_t at = 0; (at = path.find_first_of("-0123456789.", at)) != std::string::npos;) {
        std::size_t used = 0;
        numbers.push_back(std::stod(path.substr(at), &used));
        at += used;
    }
    std::vector<std::pair<double, double>> points;
    const auto pointAt = [&](std::size_t k) {
        return std::pair{numbers[2 * k], numbers[2 * k + 1]};
    };
    for (std::size_t k = 0; 2 * (k + 3) + 1 < numbers.size(); k += 3) {
        const auto [x0, y0] = pointAt(k);
        const auto [x1, y1] = pointAt(k + 1);
        const auto [x2, y2] = pointAt(k + 2);
        const auto [x3, y3] = pointAt(k + 3);
        // A point at least every 2 points of the way through the control points, which no piece
        // is longer than, so that a long straight piece is looked at all along.
        const double length = std::hypot(x1 - x0, y1 - y0) + std::hypot(x2 - x1, y2 - y1) +
                              std::hypot(x3 - x2, y3 - y2);
        const int steps = std::max(20, static_cast<int>(length / 2));
        for (int step = 0; step <= steps; ++step) {
            const double t = static_cast<double>(step) / steps;
            const double u = 1 - t;
            points.emplace_back(
                u * u * u * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3,
                u * u * u * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3);
        }
    }
    return points;
}

// The first element named `name` at any depth below `element`.
xmlNode* descendantNamed(xmlNode* element, const char* name) {
    for (xmlNode* child = element->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(child->name, BAD_CAST name))
            return child;
        if (xmlNode* const found = descendantNamed(child, name))
            return found;
    }
    return nullptr;
}

// The rectangle round a polygon's points, "x,y x,y ...".
PictureGeometry::TextBox rectangleOf(const std::string& points, const std::string& name) {
    PictureGeometry::TextBox box{1e300, 1e300, -1e300, -1e300, name};
    std::istringstream pairs(points);
    for (double x = 0, y = 0; pairs >> x && pairs.ignore(1) && pairs >> y;) {
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
               std::max(box.bottom, y), name};
    }
    return box;
}

// A vertex's outermost outline: the largest of its ellipses (a root has two), taken as a circle
// of its larger radius.
PictureGeometry::Circle outlineOf(xmlNode* node) {
    PictureGeometry::Circle outline{0, 0, 0};
    for (xmlNode* at = descendantNamed(node, "ellipse"); at != nullptr; at = at->next) {
        if (at->type != XML_ELEMENT_NODE || !xmlStrEqual(at->name, BAD_CAST "ellipse"))
            continue;
        const double radius =
            std::max(std::stod(propertyOf(at, "rx")), std::stod(propertyOf(at, "ry")));
        if (radius > outline.radius)
            outline = {std::stod(propertyOf(at, "cx")), std::stod(propertyOf(at, "cy")), radius};
    }
    return outline;
}

bool isVertexName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

void collectGeometry(xmlNode* element, PictureGeometry& geometry) {
    for (xmlNode* child = element; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(child->name, BAD_CAST "g")) {
            const std::string kind = propertyOf(child, "class");
            xmlNode* const title = childNamed(child, "title");
            const std::string name = title == nullptr ? "" : textOf(title);
            // A label of its own node, or the box's own, wherever a picture puts it.
            const bool isLabelNode =
                kind == "node" && name.compare(0, std::strlen(boxLabelPrefix), boxLabelPrefix) == 0;
            if ((isLabelNode || kind == "cluster") && childNamed(child, "text") != nullptr)
                geometry.labels.push_back(boxOfText(childNamed(child, "text")));
            if (kind == "edge")
                geometry.edges.emplace_back(
                    name, pointsAlong(propertyOf(childNamed(child, "path"), "d")));
            if (kind == "cluster" && childNamed(child, "polygon") != nullptr)
                geometry.boxes[name] =
                    rectangleOf(propertyOf(childNamed(child, "polygon"), "points"), name);
            if (kind == "node" && isVertexName(name))
                geometry.vertices[std::stoi(name)] = outlineOf(child);
        }
        collectGeometry(child->children, geometry);
    }
}

PictureGeometry geometryOf(const std::string& svgText) {
    xmlDoc* const svg = xmlReadMemory(svgText.data(), static_cast<int>(svgText.size()),
                                      "picture.svg", nullptr, XML_PARSE_NONET);
    PictureGeometry geometry;
    if (svg != nullptr)
        collectGeometry(xmlDocGetRootElement(svg), geometry);
    xmlFreeDoc(svg);
    return geometry;
}

// The worked run, a chain of five components, the README's larger example and 30 random runs of
// up to 40 vertices, each with what it is.
std::vector<std::pair<std::string, std::string>> picturedRuns() {
    std::vector<std::pair<std::string, std::string>> runs = {
        {"the worked run", caseOutput("worked_run")},
        {"a chain of five components", runProgram("5\n0 1\n1 2\n2 3\n3 4\n-1 -1\n").output},
        {"the larger example",
         runProgram(readFile(std::string(SCC_DOCS) + "/larger_example.in")).output},
    };
    std::mt19937 rng(40);
    for (int round = 0; round < 30; ++round) {
        const int n = std::uniform_int_distribution<int>(2, 40)(rng);
        std::ostringstream input;
        input << n << '\n';
        for (int pair = std::uniform_int_distribution<int>(0, 2 * n)(rng); pair > 0; --pair)
            input << rng() % n << ' ' << rng() % n << '\n';
        input << "-1 -1\n";
        runs.emplace_back("random input:\n" + input.str(), runProgram(input.str()).output);
    }
    return runs;
}

// Random input of `vertices` vertices and `pairs` pairs, the same for the same seed.
std::string randomInput(int vertices, int pairs, unsigned seed) {
    std::mt19937 rng(seed);
    std::ostringstream input;
    input << vertices << '\n';
    for (int pair = 0; pair < pairs; ++pair)
        input << rng() % vertices << ' ' << rng() % vertices << '\n';
    input << "-1 -1\n";
    return input.str();
}

// `pairs` components of two vertices joined both ways, each joined to the next: each box has its
// ways in and out, and dot lays out as many boxes with them in one process.
std::string chainOfPairs(int pairs) {
    std::ostringstream input;
    input << 2 * pairs << '\n';
    for (int p = 0; p < pairs; ++p) {
        input << 2 * p << ' ' << 2 * p + 1 << '\n' << 2 * p + 1 << ' ' << 2 * p << '\n';
        if (p + 1 < pairs)
            input << 2 * p + 1 << ' ' << 2 * p + 2 << '\n';
    }
    input << "-1 -1\n";
    return input.str();
}

// Three cycles of four vertices, 0-3, 4-7 and 8-11, each vertex of a cycle joined to one of the
// next and the first cycle's also to the third's: edges between two boxes that share no vertex,
// which all run the same way between their boxes, and a moat that edges to two boxes share.
std::string cyclesJoinedVertexByVertex() {
    std::ostringstream input;
    input << "12\n";
    for (int cycle = 0; cycle < 3; ++cycle)
        for (int k = 0; k < 4; ++k)
            input << 4 * cycle + k << ' ' << 4 * cycle + (k + 1) % 4 << '\n';
    for (int k = 0; k < 4; ++k)
        input << k << ' ' << 4 + (k + 2) % 4 << '\n'
              << 4 + k << ' ' << 8 + (k + 1) % 4 << '\n'
              << k << ' ' << 8 + (k + 3) % 4 << '\n';
    input << "-1 -1\n";
    return input.str();
}

// A picture of a run as laid out one way, with what it is, the run and its geometry.
struct LaidOutPicture {
    std::string what;
    bool isComposed;
    RecordedRun run;
    PictureGeometry geometry;
};

// The pictured runs laid out whole and composed, and, composed alone, a run with one large
// component dense with edges and a run of 1,000 vertices, each with a box drawn by force, a chain
// of 600 boxes of two vertices, the larger example in the three other directions and the run of
// 1,000 with its ranks across and with the map's edges routed by dot; drawn once for all the
// tests below. scc-draw says of none of them that an edge passes over a vertex.
const std::vector<LaidOutPicture>& laidOutPictures() {
    static const std::vector<LaidOutPicture> pictures = [] {
        std::vector<std::pair<std::string, std::string>> composedOnly = {
            {"300 vertices, 900 pairs", runProgram(randomInput(300, 900, 7)).output},
            {"1,000 vertices, 1,500 pairs", runProgram(randomInput(1000, 1500, 5)).output},
            {"600 two-vertex components in a chain", runProgram(chainOfPairs(600)).output},
            {"three cycles of four, each vertex of one joined to a vertex of the next",
             runProgram(cyclesJoinedVertexByVertex()).output},
        };
        std::vector<LaidOutPicture> laidOut;
        const auto draw = [&](const std::string& layout, const std::string& what,
                              const std::string& transcript, const std::string& setting = "") {
            std::vector<std::string> options = {"-T", "svg", "--layout=" + layout};
            if (!setting.empty())
                options.push_back(setting);
            const DrawRun drawn = runDraw(options, transcript);
            EXPECT_EQ(drawn.exitStatus, 0) << what << '\n' << drawn.errors;
            EXPECT_EQ(drawn.errors.find("pass over a vertex"), std::string::npos) << drawn.errors;
            laidOut.push_back({layout + setting + ": " + what, layout == "composed",
                               readTranscript(transcript), geometryOf(drawn.output)});
        };
        for (const auto& [what, transcript] : picturedRuns()) {
            draw("whole", what, transcript);
            draw("composed", what, transcript);
        }
        for (const auto& [what, transcript] : composedOnly)
            draw("composed", what, transcript);
        // Edges between boxes leave and enter by the sides that the ranks follow each other to.
        for (const char* direction : {"LR", "BT", "RL"})
            draw("composed", "the larger example", picturedRuns()[2].second,
                 std::string("-Grankdir=") + direction);
        // A map of hundreds of boxes, ordered and placed by the program, with its ranks across.
        draw("composed", "1,000 vertices", composedOnly[1].second, "-Grankdir=LR");
        // Where the user chose how edges are drawn, dot routes the map's edges itself.
        draw("composed", "1,000 vertices", composedOnly[1].second, "-Gsplines=polyline");
        return laidOut;
    }();
    return pictures;
}

using Rectangle = PictureGeometry::TextBox;

bool holds(const Rectangle& box, std::pair<double, double> point) {
    return point.first >= box.left && point.first <= box.right && point.second >= box.top &&
           point.second <= box.bottom;
}

bool overlap(const Rectangle& a, const Rectangle& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

Rectangle squareOf(const PictureGeometry::Circle& c) {
    return {c.x - c.radius, c.y - c.radius, c.x + c.radius, c.y + c.radius, ""};
}

// No edge's path runs through the label of a box.
TEST(Layout, NoEdgeCrossesAComponentsLabel) {
    for (const LaidOutPicture& picture : laidOutPictures()) {
        SCOPED_TRACE(picture.what);
        const PictureGeometry& geometry = picture.geometry;
        EXPECT_EQ(static_cast<int>(geometry.labels.size()), picture.run.componentCount);
        for (const auto& [edge, points] : geometry.edges) {
            ASSERT_FALSE(points.empty()) << edge;
            for (const Rectangle& label : geometry.labels) {
                const bool crosses =
                    std::any_of(points.begin(), points.end(),
                                [&](const auto& point) { return holds(label, point); });
                EXPECT_FALSE(crosses) << "the edge " << edge << " crosses the label " << label.text;
            }
        }
    }
}

// Every vertex stands wholly inside its own component's box and touches no other box, no two
// vertices overlap, and no two boxes do.
TEST(Layout, EachVertexStandsInItsOwnBoxAloneAndNothingOverlaps) {
    for (const LaidOutPicture& picture : laidOutPictures()) {
        SCOPED_TRACE(picture.what);
        const PictureGeometry& geometry = picture.geometry;
        ASSERT_EQ(static_cast<int>(geometry.vertices.size()), picture.run.vertexCount);
        ASSERT_EQ(static_cast<int>(geometry.boxes.size()), picture.run.componentCount);
        for (const auto& [vertex, circle] : geometry.vertices) {
            const std::string own = "cluster_" + std::to_string(picture.run.componentOf[vertex]);
            const Rectangle square = squareOf(circle);
            const Rectangle& box = geometry.boxes.at(own);
            EXPECT_TRUE(square.left >= box.left && square.right <= box.right &&
                        square.top >= box.top && square.bottom <= box.bottom)
                << "vertex " << vertex << " is not wholly inside " << own;
            for (const auto& [name, other] : geometry.boxes)
                EXPECT_TRUE(name == own || !overlap(square, other))
                    << "vertex " << vertex << " touches " << name;
            for (auto other = geometry.vertices.upper_bound(vertex);
                 other != geometry.vertices.end(); ++other) {
                const double apart =
                    std::hypot(circle.x - other->second.x, circle.y - other->second.y);
                EXPECT_GE(apart, circle.radius + other->second.radius)
                    << "vertices " << vertex << " and " << other->first << " overlap";
            }
        }
        for (auto box = geometry.boxes.begin(); box != geometry.boxes.end(); ++box)
            for (auto other = std::next(box); other != geometry.boxes.end(); ++other)
                EXPECT_FALSE(overlap(box->second, other->second))
                    << box->first << " and " << other->first << " overlap";
    }
}

// In a composed picture the boxes that no edge joins to another stand in rows clear of the part
// of the map that dot ranks, the boxes that edges join; a run of lone boxes alone fills a picture
// about as much wider than high as a window is.
TEST(Layout, LoneBoxesStandInRowsClearOfTheRankedPart) {
    int pictured = 0;
    for (const LaidOutPicture& picture : laidOutPictures()) {
        if (!picture.isComposed)
            continue;
        SCOPED_TRACE(picture.what);
        const RecordedRun& run = picture.run;
        std::vector<bool> isJoined(static_cast<std::size_t>(run.componentCount), false);
        for (const auto& [from, to] : edgesOf(run)) {
            const int a = run.componentOf[static_cast<std::size_t>(from)];
            const int b = run.componentOf[static_cast<std::size_t>(to)];
            if (a != b)
                isJoined[static_cast<std::size_t>(a)] = isJoined[static_cast<std::size_t>(b)] =
                    true;
        }
        const auto boxOf = [&](int c) {
            return picture.geometry.boxes.at("cluster_" + std::to_string(c));
        };
        Rectangle ranked{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL, ""};
        for (int c = 0; c < run.componentCount; ++c) {
            if (!isJoined[static_cast<std::size_t>(c)])
                continue;
            const Rectangle box = boxOf(c);
            ranked = {std::min(ranked.left, box.left), std::min(ranked.top, box.top),
                      std::max(ranked.right, box.right), std::max(ranked.bottom, box.bottom), ""};
        }
        for (int c = 0; c < run.componentCount; ++c) {
            if (isJoined[static_cast<std::size_t>(c)])
                continue;
            pictured += 1;
            EXPECT_FALSE(overlap(boxOf(c), ranked))
                << "lone box " << c << " stands in the ranked part";
        }
    }
    EXPECT_GT(pictured, 100);

    const DrawRun lone =
        runDraw({"-T", "svg", "--layout=composed"}, runProgram("400\n-1 -1\n").output);
    ASSERT_EQ(lone.exitStatus, 0) << lone.errors;
    const PictureGeometry geometry = geometryOf(lone.output);
    Rectangle all{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL, ""};
    for (const auto& [name, box] : geometry.boxes)
        all = {std::min(all.left, box.left), std::min(all.top, box.top),
               std::max(all.right, box.right), std::max(all.bottom, box.bottom), ""};
    const double aspect = (all.right - all.left) / (all.bottom - all.top);
    EXPECT_GT(aspect, 1.3);
    EXPECT_LT(aspect, 2);
}

// A chain of boxes stands one rank after another: no box joined to only one or two others is
// staggered over more ranks, which would stretch the chain. Two boxes a rank apart stand dot's
// rank separation (half an inch) and a moat round each (8 points) apart.
TEST(Layout, AChainOfBoxesStandsOneRankAfterAnother) {
    constexpr double rankApart = 36 + 2 * 8;
    const auto chain = std::find_if(
        laidOutPictures().begin(), laidOutPictures().end(),
        [](const LaidOutPicture& p) { return p.what.find("in a chain") != std::string::npos; });
    ASSERT_NE(chain, laidOutPictures().end());
    std::vector<Rectangle> boxes;
    for (const auto& [name, box] : chain->geometry.boxes)
        boxes.push_back(box);
    std::sort(boxes.begin(), boxes.end(),
              [](const Rectangle& a, const Rectangle& b) { return a.top < b.top; });
    for (std::size_t b = 1; b < boxes.size(); ++b)
        EXPECT_LE(boxes[b].top - boxes[b - 1].bottom, rankApart + 1) << "after box " << b;
}

// The tail and head of an edge named as the SVG names it, "tail->head".
std::pair<int, int> endsOf(const std::string& edge) {
    const std::size_t arrow = edge.find("->");
    return {std::stoi(edge.substr(0, arrow)), std::stoi(edge.substr(arrow + 2))};
}

// Every edge of the run is drawn once, from its tail's outline to its head's, and, composed, an
// edge between two components passes through no third component's box: it runs in the open
// between them. dot's own layout of the whole picture crosses a box now and then.
TEST(Layout, EveryEdgeRunsOnceFromItsTailToItsHeadAndThroughNoOtherBox) {
    // The room an arrowhead and the outline's stroke take between a path's end and the outline.
    constexpr double reach = 16;
    for (const LaidOutPicture& picture : laidOutPictures()) {
        SCOPED_TRACE(picture.what);
        const PictureGeometry& geometry = picture.geometry;
        std::map<std::string, int> drawn;
        for (const auto& [edge, points] : geometry.edges)
            ++drawn[edge];
        for (int from = 0; from < picture.run.vertexCount; ++from) {
            for (int to : picture.run.lists[from]) {
                const std::string name = std::to_string(from) + "->" + std::to_string(to);
                EXPECT_EQ(drawn[name], 1) << name;
            }
        }
        const auto isNear = [&](std::pair<double, double> point, int vertex, double slack) {
            const PictureGeometry::Circle& c = geometry.vertices.at(vertex);
            const double apart = std::hypot(point.first - c.x, point.second - c.y);
            return apart >= c.radius - slack && apart <= c.radius + slack;
        };
        for (const auto& [edge, points] : geometry.edges) {
            const auto [from, to] = endsOf(edge);
            ASSERT_FALSE(points.empty()) << edge;
            EXPECT_TRUE(isNear(points.front(), from, 2)) << edge << " does not leave its tail";
            EXPECT_TRUE(isNear(points.back(), to, reach)) << edge << " does not reach its head";
            const int tailBox = picture.run.componentOf[from];
            const int headBox = picture.run.componentOf[to];
            for (const auto& [name, box] : geometry.boxes) {
                if (!picture.isComposed || name == "cluster_" + std::to_string(tailBox) ||
                    name == "cluster_" + std::to_string(headBox))
                    continue;
                // A lambda of C++17 may not capture a structured binding.
                const auto& other = box;
                const bool crosses =
                    std::any_of(points.begin(), points.end(),
                                [&](const auto& point) { return holds(other, point); });
                EXPECT_FALSE(crosses) << edge << " passes through " << name;
            }
        }
    }
}

// An edge between two boxes crosses the sides of its own two boxes and runs along neither inside
// it: the way along a box to where the map's route leaves it runs in the moat, outside. Within
// the band of a box's inside by its sides, an edge keeps to the little its crossing and its turn
// take.
TEST(Layout, EdgesBetweenBoxesRunAlongNoBoxInsideIt) {
    constexpr double band = 5;
    constexpr double mostAlongASide = 16;
    const auto inBand = [&](const Rectangle& box, std::pair<double, double> point) {
        const auto [x, y] = point;
        const double fromSide =
            std::min({x - box.left, box.right - x, y - box.top, box.bottom - y});
        return fromSide >= 0 && fromSide < band;
    };
    for (const LaidOutPicture& picture : laidOutPictures()) {
        if (!picture.isComposed)
            continue;
        SCOPED_TRACE(picture.what);
        const auto boxOf = [&](int vertex) {
            return picture.geometry.boxes.at(
                "cluster_" +
                std::to_string(picture.run.componentOf[static_cast<std::size_t>(vertex)]));
        };
        for (const auto& [edge, points] : picture.geometry.edges) {
            const auto [from, to] = endsOf(edge);
            if (picture.run.componentOf[static_cast<std::size_t>(from)] ==
                picture.run.componentOf[static_cast<std::size_t>(to)])
                continue;
            for (const Rectangle& box : {boxOf(from), boxOf(to)}) {
                double along = 0;
                for (std::size_t k = 1; k < points.size(); ++k)
                    if (inBand(box, points[k - 1]) && inBand(box, points[k]))
                        along += std::hypot(points[k].first - points[k - 1].first,
                                            points[k].second - points[k - 1].second);
                EXPECT_LE(along, mostAlongASide) << edge << " runs along a side of its box";
            }
        }
    }
}

// A point along an edge, and the way the edge runs there.
struct PointOnEdge {
    double x, y, wayX, wayY;
};

// Points along `points` no more than `step` apart, each with the way the edge runs there.
std::vector<PointOnEdge> closelyAlong(const std::vector<std::pair<double, double>>& points,
                                      double step) {
    std::vector<PointOnEdge> along;
    for (std::size_t k = 1; k < points.size(); ++k) {
        const auto [x0, y0] = points[k - 1];
        const auto [x1, y1] = points[k];
        const double length = std::hypot(x1 - x0, y1 - y0);
        if (length == 0)
            continue;
        const int steps = static_cast<int>(std::ceil(length / step));
        for (int i = 0; i < steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            along.push_back(
                {x0 + t * (x1 - x0), y0 + t * (y1 - y0), (x1 - x0) / length, (y1 - y0) / length});
        }
    }
    return along;
}

// The edges between two boxes share the way between them, along the tail box's moat, along the
// map's route and along the head box's moat, and each runs in a lane of its own there: no two of
// them that share no vertex run on top of each other (within a point, the same way or against
// it) for more than a few points. Edges that leave one vertex, or enter one, share their way to
// it.
TEST(Layout, EdgesBetweenTwoBoxesRunInLanesOfTheirOwn) {
    constexpr double step = 0.5;
    constexpr double onTop = 1;
    constexpr double parallel = 0.999;  // the cosine of the angle between their ways, at least
    constexpr double mostTogether = 6;
    for (const LaidOutPicture& picture : laidOutPictures()) {
        if (!picture.isComposed)
            continue;
        SCOPED_TRACE(picture.what);
        const auto componentOf = [&](int v) {
            return picture.run.componentOf[static_cast<std::size_t>(v)];
        };
        // The edges between each two boxes, by name and closely along.
        std::map<std::pair<int, int>, std::vector<std::pair<std::string, std::vector<PointOnEdge>>>>
            betweenBoxes;
        for (const auto& [edge, points] : picture.geometry.edges) {
            const auto [from, to] = endsOf(edge);
            if (componentOf(from) != componentOf(to))
                betweenBoxes[{componentOf(from), componentOf(to)}].emplace_back(
                    edge, closelyAlong(points, step));
        }
        for (const auto& [boxes, edges] : betweenBoxes)
            for (std::size_t a = 0; a < edges.size(); ++a)
                for (std::size_t b = a + 1; b < edges.size(); ++b) {
                    const auto [tailA, headA] = endsOf(edges[a].first);
                    const auto [tailB, headB] = endsOf(edges[b].first);
                    if (tailA == tailB || headA == headB)
                        continue;
                    double together = 0;
                    for (const PointOnEdge& p : edges[a].second)
                        if (std::any_of(edges[b].second.begin(), edges[b].second.end(),
                                        [&](const PointOnEdge& q) {
                                            return std::hypot(q.x - p.x, q.y - p.y) <= onTop &&
                                                   std::abs(q.wayX * p.wayX + q.wayY * p.wayY) >=
                                                       parallel;
                                        }))
                            together += step;
                    EXPECT_LE(together, mostTogether)
                        << edges[a].first << " runs on top of " << edges[b].first << " for "
                        << together << " points";
                }
    }
}

// No edge passes over a vertex other than its own two ends, in boxes drawn by dot and by force
// alike, the ways out of a box and into it among them.
TEST(Layout, NoEdgePassesOverAVertexNotItsOwn) {
    // The outline's stroke, which an edge leaving or reaching a vertex beside it may graze.
    constexpr double stroke = 1;
    for (const LaidOutPicture& picture : laidOutPictures()) {
        SCOPED_TRACE(picture.what);
        for (const auto& [edge, points] : picture.geometry.edges) {
            const auto [from, to] = endsOf(edge);
            // Only a vertex that stands within the box round the edge's points can be passed over.
            Rectangle around{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL, ""};
            for (const auto& [x, y] : points)
                around = {std::min(around.left, x), std::min(around.top, y),
                          std::max(around.right, x), std::max(around.bottom, y), ""};
            for (const auto& [vertex, outline] : picture.geometry.vertices) {
                // A lambda of C++17 may not capture a structured binding.
                const auto& c = outline;
                const bool passesOver =
                    vertex != from && vertex != to && overlap(around, squareOf(c)) &&
                    std::any_of(points.begin(), points.end(), [&](const auto& point) {
                        return std::hypot(point.first - c.x, point.second - c.y) <
                               c.radius - stroke;
                    });
                EXPECT_FALSE(passesOver) << edge << " passes over vertex " << vertex;
            }
        }
    }
}

// Asked for dot's newer ranking, a composed layout still draws: the parts keep the older one.
TEST(Layout, ANewerRankingAskedForStillGivesAComposedPicture) {
    for (const char* value : {"true", "false"}) {
        const DrawRun run =
            runDraw({"--layout=composed", "-T", "svg", std::string("-Gnewrank=") + value},
                    caseOutput("worked_run"));
        EXPECT_EQ(run.exitStatus, 0) << value << ": " << run.errors;
    }
}

}  // namespace
