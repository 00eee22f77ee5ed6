/*
 * Compares files by identity rather than by spelling, so that two names reaching one file through
 * links or different paths count as one. render_same_file_conflict gathers the inputs, then the
 * outputs, and puts the first clash it meets into words. render_companion applies the same
 * identity test to a single pair and falls back on comparing the folder and the case-folded name.
 * Names are only looked up here; nothing is written.
 */
#include "render/render_conflict.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

#include "codec/zqfile.h"
#include "platform/classic_user.h"
#include "platform/file/name_match.h"
#include "platform/file/path_resolve.h"
#include "render/render_movie.h"

namespace {

// What makes two names one file: device and inode when it exists, else the path it would
// be created at (links resolved). Unknown when neither can be found; the open reports why.
struct FileIdentity {
    bool known = false, exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string path;
    // An unknown identity equals nothing, not even itself, so a name that cannot be resolved
    // raises no conflict. An existing file never equals one yet to be created.
    bool operator==(const FileIdentity &o) const {
        return known && o.known && exists == o.exists &&
               (exists ? dev == o.dev && ino == o.ino : path == o.path);
    }
};

FileIdentity identity_of(const std::string &name) {
    FileIdentity id;
    struct stat st;
    int error = 0;
    if (stat(name.c_str(), &st) == 0) {
        id.known = id.exists = true;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
    } else if (const std::optional<std::filesystem::path> p = resolve_links(name, &error)) {
        id.known = true;
        id.path = p->native();
    }
    return id;
}

struct NamedFile {
    std::string role, name;
    FileIdentity id;
};

} // namespace

// The frames of a movie have names of their own and so differ from one another.
std::optional<std::string> render_same_file_conflict(const RenderOptions &o,
                                                     const std::string &out) {
    std::vector<NamedFile> inputs, outputs;
    if (o.drawing) inputs.push_back({"the drawing", o.drawing, identity_of(o.drawing)});
    if (o.palette) inputs.push_back({"the palette file", o.palette, identity_of(o.palette)});
    if (o.write_zq) outputs.push_back({"the --write-zq file", o.write_zq, identity_of(o.write_zq)});
    if (o.write_zqd)
        outputs.push_back({"the --write-zqd file", o.write_zqd, identity_of(o.write_zqd)});
    // Outputs before this index are the parameter files; the pictures follow them.
    const std::size_t files = outputs.size();
    // k counts from 1. Without a movie the loop runs once, for the single picture or part.
    for (long k = 1; k <= std::max(o.frames, 1L); ++k) {
        if (o.frames && !render_part_has_frame(o.part, k)) continue;
        const std::string name = o.frames       ? render_frame_name(out, k, o.frames)
                                 : o.part.count ? render_part_name(out, o.part)
                                                : out;
        outputs.push_back({"the output", name, identity_of(name)});
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const NamedFile &w = outputs[i];
        for (const NamedFile &r : inputs)
            if (w.id == r.id) return w.role + " " + w.name + " is " + r.role + " " + r.name;
        // A picture is compared with the parameter files only, and a parameter file with those
        // before it: when files is 2, i = 1 checks index 0, and i = 4 checks 0 and 1.
        for (std::size_t j = 0; j < std::min(i, files); ++j)
            if (w.id == outputs[j].id)
                return w.role + " " + w.name + " and " + outputs[j].role + " " + outputs[j].name +
                       " are the same file";
    }
    return std::nullopt;
}

std::optional<std::string> render_companion(const std::string &drawing, const std::string &out) {
    namespace fs = std::filesystem;
    const std::string name = drawing.substr(0, zq_companion_stem(drawing.c_str())) + ".bmp";
    OFSTRUCT of;
    // When the lookup fails the name stays as spelled, so the tests below also work for a picture
    // that is not there.
    const std::string found =
        OpenFile(name.c_str(), &of, OF_EXIST | OF_READ) != HFILE_ERROR ? of.szPathName : name;
    if (identity_of(out) == identity_of(found)) return found;
    auto folder = [](const fs::path &p) {
        int error = 0;
        return resolve_links(p.parent_path().empty() ? fs::path(".") : p.parent_path(), &error);
    };
    // Identity alone misses an out that does not exist yet: A.BMP beside an existing a.bmp differs
    // in existence, but its folder and folded name match.
    const fs::path o(out), c(name);
    const std::optional<fs::path> in = folder(o), beside = folder(c);
    if (in && beside && *in == *beside &&
        names_equal_folded(o.filename().native(), c.filename().native()))
        return found;
    return std::nullopt;
}
