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

void CreateParent(const fs::path& path)
{
    std::error_code ec;
    if (!path.has_parent_path()) return;
    fs::create_directories(path.parent_path(), ec);
    if (ec) throw MediumError("cannot create directory " + DisplayPath(path.parent_path()) + ": " + ec.message());
}

std::ifstream OpenForReading(const fs::path& path)
{
    std::error_code ec;
    if (fs::is_directory(path, ec)) throw MediumError("cannot read " + DisplayPath(path) + ": it is a directory");
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw MediumError("cannot read " + DisplayPath(path) + Reason(errno));
    return in;
}

std::uintmax_t ReadBlocks(std::ifstream& in, const fs::path& path,
                          const std::function<void(const std::uint8_t*, std::size_t)>& take)
{
    Bytes block(kFileBlockSize);
    std::uintmax_t total = 0;
    for (;;) {
        errno = 0;
        in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        if (in.bad() || (!in && !in.eof())) throw MediumError("cannot read " + DisplayPath(path) + Reason(errno));
        if (got > 0) take(block.data(), got);
        total += got;
        if (in.eof()) return total;
    }
}

}  // namespace

std::string DisplayPath(const fs::path& path)
{
    return path.u8string();
}

Bytes ReadFileBytes(const fs::path& path)
{
    std::ifstream in = OpenForReading(path);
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
    CreateParent(path);
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw MediumError("cannot write " + DisplayPath(path) + Reason(errno));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw MediumError("cannot write " + DisplayPath(path) + Reason(errno));
}

std::uintmax_t ReadFileInBlocks(const fs::path& path, const std::function<void(const std::uint8_t*, std::size_t)>& take)
{
    std::ifstream in = OpenForReading(path);
    return ReadBlocks(in, path, take);
}

std::uintmax_t CopyFileInBlocks(const fs::path& source, const fs::path& target)
{
    // The source first: a source that cannot be read leaves an older target as it was.
    std::ifstream in = OpenForReading(source);
    CreateParent(target);
    errno = 0;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) throw MediumError("cannot write " + DisplayPath(target) + Reason(errno));
    const std::uintmax_t size = ReadBlocks(in, source, [&](const std::uint8_t* data, std::size_t size) {
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) throw MediumError("cannot write " + DisplayPath(target) + Reason(errno));
    });
    out.close();
    if (!out) throw MediumError("cannot write " + DisplayPath(target) + Reason(errno));
    return size;
}

}  // namespace mkmedium
