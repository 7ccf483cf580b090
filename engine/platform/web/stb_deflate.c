/* stb's zlib compressor for the round recordings the page uploads (its picture writer goes unused). */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
