#pragma once

#include <utility>

#include <unistd.h>

namespace varnholt {

// An open POSIX file descriptor, closed on scope exit. Call CloseChecked where
// a failed close must be noticed.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int descriptor)
        : m_descriptor(descriptor) {}
    Descriptor(Descriptor &&other) noexcept
        : m_descriptor(std::exchange(other.m_descriptor, -1)) {}
    Descriptor &operator=(Descriptor &&other) noexcept {
        Reset(std::exchange(other.m_descriptor, -1));
        return *this;
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { Reset(-1); }

    [[nodiscard]] int Get() const { return m_descriptor; }
    [[nodiscard]] bool IsOpen() const { return m_descriptor >= 0; }
    // Hands the descriptor over to whatever closes it from now on.
    [[nodiscard]] int Release() { return std::exchange(m_descriptor, -1); }
    // Closes the descriptor and reports whether the system accepted everything
    // written through it.
    [[nodiscard]] bool CloseChecked() { return close(std::exchange(m_descriptor, -1)) == 0; }

private:
    void Reset(int descriptor) {
        if (m_descriptor >= 0) {
            close(m_descriptor);
        }
        m_descriptor = descriptor;
    }

    int m_descriptor = -1;
};

} // namespace varnholt
