#pragma once

namespace varnholt {

// While one lives, a failure that Qt reports as fatal (as it does when no
// platform plugin could be brought up) ends the program with one line on
// standard error and status 1, as the display check's own lines do, instead
// of Qt's abort and its page of advice. Qt's other messages meanwhile are held
// back, as one of them may be the reason, and passed on at the end.
class StartFailureLine {
public:
    StartFailureLine();
    StartFailureLine(const StartFailureLine &) = delete;
    StartFailureLine &operator=(const StartFailureLine &) = delete;
    ~StartFailureLine();
};

} // namespace varnholt
