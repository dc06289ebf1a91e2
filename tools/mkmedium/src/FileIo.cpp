#include "FileIo.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace mkmedium {
namespace {

std::string Reason(int savedErrno)
{
    return savedErrno != 0 ? std::string(": ") + std::strerror(savedErrno) : std::string();
}

}  // namespace

std::string DisplayPath(const fs::path& path)
{
    return path.u8string();
}

Bytes ReadFileBytes(const fs::path& path)
{
    std::error_code ec;
    if (fs::is_directory(path, ec)) throw MediumError("cannot read " + DisplayPath(path) + ": it is a directory");
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw MediumError("cannot read " + DisplayPath(path) + Reason(errno));
    Bytes bytes;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(bytes.data()), size);
    }
    if (!in) throw MediumError("cannot read " + DisplayPath(path) + Reason(errno));
    return bytes;
}

void WriteFileBytes(const fs::path& path, const Bytes& bytes)
{
    std::error_code ec;
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
        if (ec) throw MediumError("cannot create directory " + DisplayPath(path.parent_path()) + ": " + ec.message());
    }
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw MediumError("cannot write " + DisplayPath(path) + Reason(errno));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw MediumError("cannot write " + DisplayPath(path) + Reason(errno));
}

}  // namespace mkmedium
