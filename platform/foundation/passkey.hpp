#pragma once
// A key only `Holder` can make. A public constructor that takes one can be reached by
// std::make_shared, yet called from `Holder` alone.
namespace twk {

template <typename Holder>
class Passkey {
  friend Holder;
  Passkey() = default;
};

}  // namespace twk
