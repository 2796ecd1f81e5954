#pragma once

// A visitor made of lambdas, for the state holders' add(Event) over a std::variant of events.

namespace moxil {

template<class... F> struct Overloaded : F... {
    using F::operator()...;
};
template<class... F> Overloaded(F...) -> Overloaded<F...>;

} // namespace moxil
