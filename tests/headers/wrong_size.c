/* A record size the header's compile-time check must refuse, in every language standard. */
#include "termlink.h"

TL_STATIC_ASSERT(sizeof(FileInfoRecord) == 53, file_info_record_is_not_53_bytes);

int main(void) { return 0; }
