#include "app/main_form.h"
#include "forms/application.h"

#include <exception>

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    try {
        Application->SetTitle("Tolvane");
        Application->CreateForm(MainFrom);
        Application->Run();
    } catch (const std::exception& e) {
        Application->ShowException(e);
    }
    return 0;
}
