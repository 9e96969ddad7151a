// A member function named as a macro of <windows.h>, in a UNICODE build.
namespace varnholt {

class Form {
public:
    int LoadMenu();
};

int Form::LoadMenu() {
    return 1;
}

} // namespace varnholt
