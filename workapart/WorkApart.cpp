#include "WorkApart.h"

#include <utility>

namespace varnholt {

// Each system's state is its own; holding it shared lets the work write to
// it after the program has let the work go.
WorkApart::WorkApart(std::shared_ptr<State> state)
    : m_state(std::move(state)) {}
WorkApart::WorkApart(WorkApart &&) noexcept = default;
WorkApart &WorkApart::operator=(WorkApart &&) noexcept = default;
WorkApart::~WorkApart() = default;

} // namespace varnholt
