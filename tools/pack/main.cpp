// zidi-pack: builds the pack file of package resource mode from a content
// folder. Every file below the content root goes in under its asset name (its
// path relative to the root, with "/" separators); each --variant NAME=DIR
// adds the files of DIR as the variant NAME of the same asset names.
//
//   zidi-pack --content content --out build/app/content.pak

#include "ToolCommon.h"

#include "framework/resource/PackFile.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace {

bool AddFolder(Framework::PackWriter& writer, const fs::path& root, const std::string& variant) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::optional<std::string> bytes = Engine::ReadFileBytes(file);
        if (!bytes) {
            std::cerr << "zidi-pack: cannot read " << file << "\n";
            return false;
        }
        writer.Add(fs::relative(file, root).generic_string(), std::move(*bytes), variant);
    }
    return true;
}

int Run(int argc, char** argv) {
    std::string content;
    std::string out;
    std::vector<std::string> variants;
    CLI::App cli{"Builds the resource pack from a content folder.", "zidi-pack"};
    cli.add_option("--content", content, "Content root")->required()->check(CLI::ExistingDirectory);
    cli.add_option("--out", out, "Pack file to write")->required();
    cli.add_option("--variant", variants, "NAME=DIR: files of DIR as variant NAME");
    CLI11_PARSE(cli, argc, argv);

    Framework::PackWriter writer;
    if (!AddFolder(writer, content, {}))
        return 1;
    for (const std::string& spec : variants) {
        const auto eq = spec.find('=');
        if (eq == std::string::npos || eq == 0 || !fs::is_directory(spec.substr(eq + 1))) {
            std::cerr << "zidi-pack: --variant wants NAME=DIR with an existing DIR, got '" << spec
                      << "'\n";
            return 2;
        }
        if (!AddFolder(writer, spec.substr(eq + 1), spec.substr(0, eq)))
            return 1;
    }
    std::string error;
    if (!writer.Write(out, &error)) {
        std::cerr << "zidi-pack: " << error << "\n";
        return 1;
    }
    std::cout << "zidi-pack: wrote " << writer.Count() << " assets to " << out << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return Tools::RunGuarded("zidi-pack", Run, argc, argv);
}
