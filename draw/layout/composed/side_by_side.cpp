#include "layout/composed/side_by_side.h"

#include "layout/composed/packed.h"
#include "layout/composed/worker.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>

namespace composed {

namespace {

// The boxes are laid out side by side once they hold sideBySideNodes nodes: below that,
// starting the processes takes about as long as they would save.
constexpr double sideBySideNodes = 1000;

// Each process's boxes: the heaviest first, each to the process with the least work so far.
std::vector<std::vector<std::size_t>> sharesOf(const std::vector<double>& weights,
                                               std::size_t shares) {
    std::vector<std::size_t> heaviestFirst(weights.size());
    std::iota(heaviestFirst.begin(), heaviestFirst.end(), 0);
    std::stable_sort(heaviestFirst.begin(), heaviestFirst.end(),
                     [&](std::size_t a, std::size_t b) { return weights[a] > weights[b]; });
    std::vector<std::vector<std::size_t>> dealt(shares);
    std::vector<double> load(shares, 0);
    for (const std::size_t box : heaviestFirst) {
        const auto least =
            static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
        dealt[least].push_back(box);
        load[least] += weights[box];
    }
    return dealt;
}

// Each part of a box's inside, as `visit` takes it: packing and unpacking go through them in
// one order.
template <typename Inside, typename Visit>
void forEachPart(Inside& inside, Visit visit) {
    visit(inside.bounds);
    visit(inside.centres);
    visit(inside.routes);
    visit(inside.exits);
    visit(inside.entries);
    visit(inside.halves);
    visit(inside.strikes);
}

// The insides of a share of the boxes, each after its box's number; none where one failed.
std::optional<std::string> packedInsides(const std::vector<std::size_t>& share,
                                         const LayOutBox& layOut) {
    Packed packed;
    for (const std::size_t box : share) {
        const std::optional<BoxInside> inside = layOut(box);
        if (!inside)
            return std::nullopt;
        packed.put(box);
        forEachPart(*inside, [&](const auto& part) { packed.put(part); });
    }
    return packed.all();
}

void unpackInsides(const std::string& bytes, std::vector<BoxInside>& insides) {
    Unpacked unpacked(bytes);
    while (!unpacked.isDone()) {
        std::size_t box = 0;
        unpacked.take(box);
        if (box >= insides.size())
            throw std::runtime_error("a box's inside came back for no box");
        forEachPart(insides[box], [&](auto& part) { unpacked.take(part); });
    }
}

bool layOutHere(const std::vector<std::size_t>& share, const LayOutBox& layOut,
                std::vector<BoxInside>& insides) {
    for (const std::size_t box : share) {
        std::optional<BoxInside> inside = layOut(box);
        if (!inside)
            return false;
        insides[box] = std::move(*inside);
    }
    return true;
}

}  // namespace

std::optional<std::vector<BoxInside>> layOutSideBySide(const std::vector<double>& weights,
                                                       const LayOutBox& layOut) {
    std::vector<BoxInside> insides(weights.size());
    const double weight = std::accumulate(weights.begin(), weights.end(), 0.0);
    const std::vector<std::vector<std::size_t>> shares =
        sharesOf(weights, weight < sideBySideNodes ? 1 : processorsToUse());
    std::vector<std::unique_ptr<Worker>> workers;
    for (std::size_t k = 1; k < shares.size(); ++k)
        workers.push_back(
            std::make_unique<Worker>([&, k] { return packedInsides(shares[k], layOut); }));
    // A share whose worker could not start is laid out here, as the first.
    for (std::size_t k = 0; k < shares.size(); ++k)
        if ((k == 0 || !workers[k - 1]->isStarted()) && !layOutHere(shares[k], layOut, insides))
            return std::nullopt;
    for (const std::unique_ptr<Worker>& worker : workers) {
        if (!worker->isStarted())
            continue;
        const std::optional<std::string> bytes = worker->collect();
        if (!bytes)
            return std::nullopt;
        unpackInsides(*bytes, insides);
    }
    return insides;
}

}  // namespace composed
