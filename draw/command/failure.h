// What went wrong in a run of scc-draw, said once, where the run ends.
#pragma once

#include <stdexcept>

class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
