#include "engine/EntryReader.h"

#include <algorithm>

#include "engine/FileSetFormat.h"
#include "foundation/Base64Coder.h"

namespace {

// How much of the .TRN one read takes ahead (records average some 60 bytes).
constexpr std::int64_t kWindowSize = 8192;
// A window holds the read-ahead or one whole record, whichever is larger.
constexpr std::size_t kWindowCapacity =
    std::max<std::size_t>(static_cast<std::size_t>(kWindowSize), fileset::kMaxRecordLength);

// The window buffer of the thread's last reader, kept for its next one.
thread_local std::unique_ptr<unsigned char[]> t_spareWindowBuffer;

std::unique_ptr<unsigned char[]> TakeWindowBuffer() {
  if (t_spareWindowBuffer) return std::move(t_spareWindowBuffer);
  return std::make_unique_for_overwrite<unsigned char[]>(kWindowCapacity);
}

}  // namespace

CEntryReader::CEntryReader(const CEntryIndex& index, std::int64_t headerSize, FileSource source, EntryTrace trace,
                           std::string_view path)
    : m_index(index), m_headerSize(headerSize), m_source(std::move(source)), m_trace(std::move(trace)),
      m_path(path) {}

CEntryReader::~CEntryReader() {
  if (m_bytes && !t_spareWindowBuffer) t_spareWindowBuffer = std::move(m_bytes);
}

bool CEntryReader::Fill(int position, std::int64_t begin, std::int64_t length, int direction, std::int64_t ahead) {
  if (!m_bytes) m_bytes = TakeWindowBuffer();
  // Read ahead in the walk's direction, within the data of the file, up to
  // the entries the walk may still take (entries stand in index order in
  // the file).
  std::int64_t start = begin, end = begin + length;
  if (ahead > 0) {
    const std::int64_t size = std::max<std::int64_t>(kWindowSize, length);
    if (direction > 0) {
      const std::int64_t last = std::min<std::int64_t>(ahead, m_index.Count() - position) + position;
      end = std::max(std::min(begin + size, m_headerSize + m_index.Record(last).offset), begin + length);
    } else {
      const std::int64_t first = position + 1 - std::min<std::int64_t>(ahead, position + 1);
      start = std::min(std::max({end - size, m_headerSize + m_index.Record(first).offset, m_headerSize}), begin);
    }
  }
  m_size = static_cast<std::size_t>(end - start);
  bool have = m_file->ReadAt(start, m_bytes.get(), m_size);
  if (!have && (start != begin || end != begin + length)) {
    // The file may have changed size: the record alone decides.
    start = begin;
    m_size = static_cast<std::size_t>(length);
    have = m_file->ReadAt(start, m_bytes.get(), m_size);
  }
  m_start = start;
  if (!have) m_size = 0;
  return have;
}

bool CEntryReader::ReadBytes(int position, int direction, std::int64_t ahead, std::string_view& bytes) {
  Trace("CRVMediumMemory::ReadWord reached");
  if (m_trace) Trace("id: " + std::to_string(position));
  bool result = false;
  if (position >= 0 && position < m_index.Count()) {
    const CIndexRecord& record = m_index.Record(position);
    if (!m_taken) {
      m_file = m_source();
      m_taken = true;
      m_size = 0;
      Trace("lock ok");  // the log keeps its steps, though no lock is taken
    }
    const std::int64_t begin = m_headerSize + record.offset;
    const std::int64_t length =
        std::min<std::int64_t>(record.length, static_cast<std::int64_t>(fileset::kMaxRecordLength));
    if (m_file && length > 0) {
      if (m_trace) Trace("openfile " + std::string(m_path) + " ok");
      const std::int64_t windowEnd = m_start + static_cast<std::int64_t>(m_size);
      const bool have =
          (begin >= m_start && begin + length <= windowEnd) || Fill(position, begin, length, direction, ahead);
      if (have) {
        Trace("seek ok");
        Trace("read ok");
        bytes = std::string_view(reinterpret_cast<const char*>(m_bytes.get()) + (begin - m_start),
                                 static_cast<std::size_t>(length));
        result = true;
      }
    }
  }
  Trace("CRVMediumMemory::ReadWord exit");
  return result;
}

std::string CEntryReader::ReadStored(int position, int direction, std::int64_t ahead) {
  std::string_view bytes;
  std::string result;
  if (ReadBytes(position, direction, ahead, bytes))
    AppendBase64(result, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return result;
}
