#pragma once

#include <array>
#include <cstddef>

namespace varnholt {

// One of the ten places of the radio menu, numbered 1..10. Slot k sits on the
// number key k mod 10, so slot 10 is key 0.
class KeySlot {
public:
    static constexpr int kCount = 10;

    constexpr explicit KeySlot(int number)
        : m_number(number) {}

    [[nodiscard]] constexpr int Number() const { return m_number; }
    [[nodiscard]] constexpr int KeyDigit() const { return m_number % 10; }
    [[nodiscard]] constexpr std::size_t Index() const {
        return static_cast<std::size_t>(m_number - 1);
    }

    [[nodiscard]] static constexpr std::array<KeySlot, kCount> All() {
        return {KeySlot{1}, KeySlot{2}, KeySlot{3}, KeySlot{4}, KeySlot{5},
                KeySlot{6}, KeySlot{7}, KeySlot{8}, KeySlot{9}, KeySlot{10}};
    }

private:
    int m_number;
};

} // namespace varnholt
