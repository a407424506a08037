#pragma once

class QFileDevice;

// Pushes what was written to an open file through to the disk.
class FileSync
{
public:
    // True once the file's data has reached the disk; false when the file is not open or the
    // system refuses.
    static bool ToDisk(QFileDevice &file);
};
