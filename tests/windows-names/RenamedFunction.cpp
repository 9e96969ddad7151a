// A free function named as a macro of <windows.h>, in a build without UNICODE.
namespace varnholt {

int ReplaceFile(int code) {
    return code;
}

} // namespace varnholt
