// An object named as a macro of <windows.h>: a variable, not a function.
namespace varnholt {

int MessageBox = 0;

} // namespace varnholt
