#pragma once

// Lambdas joined into one visitor for std::visit, so that the kinds of network work and results
// are told apart in one place each: a kind without a lambda of its own does not compile.

namespace quillane {

template <typename... Lambdas>
struct Overloaded : Lambdas... {
  using Lambdas::operator()...;
};
// Aggregate deduction is C++20, but clang 14 does not do it yet.
template <typename... Lambdas>
Overloaded(Lambdas...) -> Overloaded<Lambdas...>;

}  // namespace quillane
