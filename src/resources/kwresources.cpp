#include "kwresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
void KwInitResources()
{
    Q_INIT_RESOURCE(kwresources);
}
