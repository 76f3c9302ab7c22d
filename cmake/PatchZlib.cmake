# zlib slides its hash tables one entry at a time, which costs more than the matching itself when layers are compressed:
# they are mostly long runs. This gives a copy of deflate.c, in the build folder, a slide of eight entries at a time.
# The tables, and so the compressed bytes, come out the same.

set(zlib_slide [=[
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/* Moves every position of the table down by the window's size; those that leave the window become NIL. */
local void slide_positions(Posf *table, unsigned count, uInt wsize)
{
    unsigned n = 0;
#if defined(__SSE2__)
    const __m128i window = _mm_set1_epi16((short)wsize);
    for (; n + 8 <= count; n += 8) {
        __m128i *p = (__m128i *)(table + n);
        _mm_storeu_si128(p, _mm_subs_epu16(_mm_loadu_si128(p), window));
    }
#endif
    for (; n < count; n++)
        table[n] = (Pos)(table[n] >= wsize ? table[n] - wsize : NIL);
}

local void slide_hash(s)
    deflate_state *s;
{
    slide_positions(s->head, s->hash_size, s->w_size);
#ifndef FASTEST
    slide_positions(s->prev, s->w_size, s->w_size);
#endif
}

]=])

# patch_zlib(FROM TO): FROM holds zlib's sources; TO receives the patched deflate.c.
function(patch_zlib from to)
    file(READ ${from}/deflate.c text)
    set(begin_anchor "local void slide_hash(s)\n")
    set(end_anchor "/* ========================================================================= */\nint ZEXPORT deflateInit_(")
    string(FIND "${text}" "${begin_anchor}" begin)
    string(FIND "${text}" "${end_anchor}" end)
    if(begin EQUAL -1 OR end LESS begin)
        message(FATAL_ERROR "Cannot patch this version of zlib")
    endif()
    string(SUBSTRING "${text}" 0 ${begin} head)
    string(SUBSTRING "${text}" ${end} -1 tail)
    # By way of a second file, so that an unchanged result is not compiled again.
    file(WRITE ${to}/patched.c "${head}${zlib_slide}${tail}")
    file(COPY_FILE ${to}/patched.c ${to}/deflate.c ONLY_IF_DIFFERENT)
endfunction()
