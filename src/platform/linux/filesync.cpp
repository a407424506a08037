#include "filesync.h"

#include <QFileDevice>

#include <unistd.h>

bool FileSync::ToDisk(QFileDevice &file)
{
    if (!file.isOpen() || !file.flush())
        return false;
    return ::fsync(file.handle()) == 0;
}
