// A movie's reference orbit kept beside its frames, so that the tasks of one movie compute it
// once: the first to need it writes it, the others read it back.
#pragma once

#include <memory>
#include <string>

#include "deep/deep_view.h"

// OUT.ref beside the frames of OUT.
std::string render_reference_name(const std::string &out);

// The reference kept in name when it is exactly the one DeepReference(pic, prec) computes
// with this quazel-render (same centre, constant, set, limit and precision, whole and
// unchanged); else nullptr, whatever is there.
std::shared_ptr<const DeepReference> render_read_reference(const std::string &name,
                                                           const DeepSpec &pic, long prec);

// Keeps ref in name, replaced only once completely written. Returns false with error set.
bool render_write_reference(const DeepReference &ref, const std::string &name, std::string &error);
