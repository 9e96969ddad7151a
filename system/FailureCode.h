#pragma once

#include <string>

namespace varnholt {

// Why reading or replacing a file failed, as far as anything decides on it.
// It is set where the failure is made, from errno or Windows' error code; the
// words beside it are for the player and decide nothing, so that a reworded
// or translated message changes no behaviour.
enum class FailureCode {
    // Anything that no decision tells apart.
    Other,
    // Another program holds the file: a lock kept far longer than any save
    // takes, or on Windows a file opened without sharing.
    InUse,
    // The system refused this user (EACCES; on Windows ERROR_ACCESS_DENIED).
    AccessDenied,
    // The file has no write permission, or Windows' read-only attribute, and is
    // left alone.
    ReadOnly,
    // A folder or something else that is not a regular file has the name.
    NotRegularFile,
};

// A failure of one step: the player's words and the code.
struct Failure {
    std::string reason;
    FailureCode code = FailureCode::Other;
};

} // namespace varnholt
