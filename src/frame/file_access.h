// Text-file access for the record, play and annotation files: the handful of
// file operations these need, as handles of the file table.
#pragma once

#include <cstdint>
#include <string>

namespace textfile {

// A file found in the search directories, opened for reading; -1 when absent
// or when it is no regular file of at most a play file's size
// (LastOpenRefusal of the file layer says which).
int16_t OpenForReading(const std::string& name);
// A new file (truncated when it exists) where new files go; -1 on failure.
int16_t Create(const std::string& name);
// The full path of an open file.
std::string PathOf(int16_t handle);
// One line with its newline, as the line reader gives it; false at the end.
// A line longer than limit characters is read whole and *tooLong is set.
bool ReadLine(int16_t handle, std::string* line, size_t limit, bool* tooLong);
// Writes and flushes; false when the stream failed.
bool Write(int16_t handle, const std::string& text);
void Close(int16_t handle);
// Deletes a file by its full path; false when it could not be deleted.
bool DeletePath(const std::string& path);

}  // namespace textfile
