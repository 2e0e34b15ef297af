#pragma once

// The certificate authorities that every HTTPS exchange of the process trusts. Checking is never
// switched off; only the trust anchors can be changed (the front ends' --ca-file, the tests'
// local site).

#include <string>

namespace quillane {

// Trusts the certificates of the PEM file from now on; an empty path restores the system's
// default authorities.
void SetTrustedCaFile(const std::string& pemPath);

// The PEM file set last; empty for the system's default authorities.
std::string TrustedCaFile();

}  // namespace quillane
