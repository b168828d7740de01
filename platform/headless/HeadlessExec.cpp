#include "platform/Exec.h"
#include "platform/headless/Headless.h"

int ReplaceProgram(const char* name, const std::vector<std::string>& args)
{
    std::string path = LocateProgram(name);
    if (path.empty())
        return -1;
    HeadlessHandOff handOff{path, {path}};
    handOff.argv.insert(handOff.argv.end(), args.begin(), args.end());
    BackendRestore();
    throw handOff;
}
