#include "scrivox/runs.h"

#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv)
{
#ifdef _WIN32
    // The console line end already holds the CR; text mode would add a second one.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    std::vector<std::string> params(argv + (argc > 0 ? 1 : 0), argv + argc);
    return scrivox::ScrivoxMain(params, std::cout, std::cerr);
}
