// A use of a function named as a macro of <windows.h>, defined elsewhere (in
// an object compiled without the header, where the link then fails).
namespace varnholt {

int ReplaceFile(int code);

int Replace() {
    return ReplaceFile(2);
}

} // namespace varnholt
