// Reading the entry texts of the .TRN for the searches: each search reads
// through a window (one read covers the neighbouring entries of a page), its
// buffer kept per thread between searches, from the file the engine holds.
#include <algorithm>
#include <memory>

#include "engine/FileSetFormat.h"
#include "engine/RVMediumMemory.h"
#include "foundation/Base64Coder.h"

namespace {

// How much of the .TRN one read takes ahead (records average some 60 bytes).
constexpr std::int64_t kTransWindowSize = 8192;
// A window holds the read-ahead or one whole record, whichever is larger.
constexpr std::size_t kTransWindowCapacity =
    std::max<std::size_t>(static_cast<std::size_t>(kTransWindowSize), fileset::kMaxRecordLength);

// The window buffer of the thread's last search, kept for its next one.
thread_local std::unique_ptr<unsigned char[]> t_spareWindowBuffer;

std::unique_ptr<unsigned char[]> TakeWindowBuffer() {
  if (t_spareWindowBuffer) return std::move(t_spareWindowBuffer);
  return std::make_unique_for_overwrite<unsigned char[]>(kTransWindowCapacity);
}

}  // namespace

CRVMediumMemory::CTransWindow::~CTransWindow() {
  if (bytes && !t_spareWindowBuffer) t_spareWindowBuffer = std::move(bytes);
}

CTransFile::HandlePtr CRVMediumMemory::TransHandle() {
  return IsHostDrivenRefresh() ? m_transFile.Current() : m_transFile.Refresh(m_transPath);
}

bool CRVMediumMemory::ReadEntryBytes(int position, CTransWindow& window, int direction, std::int64_t ahead,
                                     std::string_view& bytes) {
  Trace("CRVMediumMemory::ReadWord reached");
  if (m_trace) Trace("id: " + std::to_string(position));
  bool result = false;
  if (position >= 0 && position < m_indexCount) {
    const CIndexRecord& record = m_index[static_cast<std::size_t>(position)];
    if (!window.taken) {
      window.file = TransHandle();
      window.taken = true;
      window.size = 0;
    }
    const std::int64_t header = m_transHeaderSize;
    const std::int64_t begin = header + record.offset;
    const std::int64_t length = std::min<std::int64_t>(record.length, static_cast<std::int64_t>(fileset::kMaxRecordLength));
    if (window.file && length > 0) {
      if (m_trace) Trace("openfile " + m_transPath + " ok");
      const std::int64_t windowEnd = window.start + static_cast<std::int64_t>(window.size);
      bool have = begin >= window.start && begin + length <= windowEnd;
      if (!have) {
        if (!window.bytes) window.bytes = TakeWindowBuffer();
        // Read ahead in the walk's direction, within the data of the file, up
        // to the entries the walk may still take (entries stand in index
        // order in the file).
        const std::int64_t size = std::max<std::int64_t>(kTransWindowSize, length);
        const std::int64_t reach = std::max<std::int64_t>(ahead, 1);
        std::int64_t start, end;
        if (direction > 0) {
          const auto last = static_cast<std::size_t>(std::min<std::int64_t>(reach, m_indexCount - position) + position);
          start = begin;
          end = std::max(std::min(begin + size, header + m_index[last].offset), begin + length);
        } else {
          const auto first = static_cast<std::size_t>(position + 1 - std::min<std::int64_t>(reach, position + 1));
          end = begin + length;
          start = std::min(std::max({end - size, header + m_index[first].offset, header}), begin);
        }
        window.size = static_cast<std::size_t>(end - start);
        have = window.file->ReadAt(start, window.bytes.get(), window.size);
        if (!have && (start != begin || end != begin + length)) {
          // The file may have changed size: the record alone decides.
          start = begin;
          window.size = static_cast<std::size_t>(length);
          have = window.file->ReadAt(start, window.bytes.get(), window.size);
        }
        window.start = start;
        if (!have) window.size = 0;
      }
      if (have) {
        Trace("seek ok");
        Trace("read ok");
        bytes = std::string_view(reinterpret_cast<const char*>(window.bytes.get()) + (begin - window.start),
                                 static_cast<std::size_t>(length));
        result = true;
      }
    }
  }
  Trace("CRVMediumMemory::ReadWord exit");
  return result;
}

std::string CRVMediumMemory::ReadEntryText(int position, CTransWindow& window, int direction, std::int64_t ahead) {
  std::string_view bytes;
  std::string result;
  if (ReadEntryBytes(position, window, direction, ahead, bytes))
    AppendBase64(result, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return result;
}
