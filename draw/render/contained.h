// Graphviz's layout and rendering run in a child process of their own, so that a crash or an
// abort inside Graphviz, or a layout past its deadline, is this program's own failure, said in
// one line, with nothing written and the temporary removed by the parent as for any failure.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

// Runs `work` in a forked child and returns the bytes it made. What it says on standard error
// (Graphviz's warnings, as notices) it says itself. Throws RenderError with one line when the
// child fails (its own RenderError's words), is ended by a signal, or outlasts `deadline`, which
// `tooLong` says the way the user should hear it ("the layout took more than 60 s").
std::string renderInChild(const std::function<std::string()>& work, std::chrono::seconds deadline,
                          const std::string& tooLong);

// For a forked child of `parent`: asks the kernel to end it when `parent` ends, by a signal or
// otherwise; false where `parent` has ended already, and the request would never fire, as the
// child has been left to another parent.
bool endsWithParent(pid_t parent);
