// Writes the example projects into a folder: make_examples DIR (the repository's examples/).
#include <cstdio>
#include <iostream>

#include "editor/model/paths.h"
#include "editor/model/project_file.h"
#include "example_patches.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_examples DIR\n";
        return 64;
    }
    int status = 0;
    for (const auto& example : corvane::examples::ExampleProjects()) {
        const std::string path = corvane::JoinPath(argv[1], example.FileName);
        // Written afresh, so that regenerating leaves no backups in the repository.
        std::remove(path.c_str());
        std::string why;
        if (corvane::WriteProjectFile(path, example.Cells, &why) != corvane::FileResult::Done) {
            std::cerr << "make_examples: Error saving " << path << ": " << why << "\n";
            status = 1;
        } else {
            std::cout << path << "\n";
        }
    }
    return status;
}
