# Layers are mostly long runs, and loops of zlib's that cost little elsewhere then take most of the time: the slide of
# its hash tables, one entry at a time; the insertion of every string that a match covers, which reads back through
# memory the chain head that it has just written; the comparison of a match, two bytes at a time; the search for a
# match at the end of a run, which steps back through every string of the run, one link after the other; the two steps
# of the lazy search that every match inside a long run takes; and the checksum, a byte at a time. This gives copies of
# deflate.c and adler32.c, in the build folder, a slide of eight entries at a time, an insertion that keeps the head in
# a register while the hash stays the same, a comparison of eight bytes, a search that reckons the matches of a run's
# strings from the lengths of the runs, the matches inside a run output all at once, and a checksum of sixteen at a
# time. The tables, the matches and the sums, and so the compressed bytes, come out the same.

include(PatchText)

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

#ifndef FASTEST
/* Where the run of the byte at bytes[from] ends, at end at the latest. Reads nothing at or beyond end. */
local uInt end_of_run(const Bytef *bytes, uInt from, uInt end)
{
    const unsigned long long repeated = 0x0101010101010101ULL * bytes[from];
    uInt at = from + 1;
#if defined(__SSE2__)
    const __m128i wide = _mm_set1_epi8((char)bytes[from]);
    for (; at + 16 <= end; at += 16) {
        const int same = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)(bytes + at)), wide));
        if (same != 0xFFFF)
            return at + (uInt)__builtin_ctz(~(unsigned)same);
    }
#endif
    for (; at + 8 <= end; at += 8) {
        unsigned long long next;
        zmemcpy(&next, bytes + at, 8);
        if (next != repeated)
            return at + (uInt)__builtin_ctzll(next ^ repeated) / 8;
    }
    while (at < end && bytes[at] == bytes[from])
        at++;
    return at;
}

/* Links each string from str up to, not including, end to the one just before it, as the chain of a run holds them. */
local void link_run(Posf *prev, uInt w_mask, uInt str, uInt end)
{
    while (str < end) {
        /* Up to where the positions wrap round the table, which then fills in order. */
        const uInt stop = end < (str | w_mask) + 1 ? end : (str | w_mask) + 1;
        Posf *link = prev + (str & w_mask), *last = prev + ((stop - 1) & w_mask);
        Pos before = (Pos)(str - 1);
        while (link <= last)
            *link++ = before++;
        str = stop;
    }
}

/* Inserts the strings from str up to, not including, end, as INSERT_STRING does one after another. Requires that the
 * string before str is the head of the chain of s->ins_h, as it is after INSERT_STRING. While the hash stays the same,
 * that head is the string before, and it is written to the table only when the hash changes. A byte that leaves the
 * hash as it was leaves it so for as long as it repeats, and then each chain only links a string to the one before.
 */
local void insert_strings(deflate_state *s, uInt str, uInt end)
{
    Posf *prev = s->prev, *head = s->head;
    const Bytef *ahead = s->window + (MIN_MATCH-1);
    const uInt shift = s->hash_shift, hash_mask = s->hash_mask, w_mask = s->w_mask;
    uInt h = s->ins_h;
    if (str >= end)
        return;
    while (str < end) {
        uInt next = ((h << shift) ^ ahead[str]) & hash_mask;
        if (next != h) {
            head[h] = (Pos)(str - 1);
            h = next;
            prev[str & w_mask] = head[h];
            str++;
            continue;
        }
        {
            const uInt run_end = end_of_run(ahead, str, end);
            link_run(prev, w_mask, str, run_end);
            str = run_end;
        }
    }
    head[h] = (Pos)(end - 1);
    s->ins_h = h;
}

/* How many times, from strstart on, deflate_slow would take the two steps that it takes again and again inside a long
 * run of one byte: at the first, a match of MAX_MATCH bytes with the string just before, at distance one, long enough
 * to look no further; at the second, the output of that match, after which strstart has moved MAX_MATCH bytes on and
 * the same holds again. It holds while every string that the steps insert lies in the run, so that its hash is that of
 * the string before, and while the lookahead keeps both steps from reaching for more input. */
local uInt run_of_long_matches(const deflate_state *s)
{
    const uInt start = s->strstart;
    uInt within_run, within_lookahead;
    if (start < 2 || s->lookahead <= MIN_LOOKAHEAD || s->head[s->ins_h] != start - 1 ||
        (((s->ins_h << s->hash_shift) ^ s->window[start - 1]) & s->hash_mask) != s->ins_h)
        return 0;
    /* The steps compare the bytes from start - 1 on, and insert strings up to two bytes beyond their match. */
    within_run = end_of_run(s->window, start - 1, start + s->lookahead) - start;
    if (within_run < MAX_MATCH + MIN_MATCH - 1)
        return 0;
    within_run -= MAX_MATCH + MIN_MATCH - 1;
    within_lookahead = s->lookahead - (MIN_LOOKAHEAD + 1);
    return 1 + (within_run < within_lookahead ? within_run : within_lookahead) / MAX_MATCH;
}

/* The length of the match of the strings at scan and match, whose first MIN_MATCH bytes are equal: at most MAX_MATCH.
 * It compares the same bytes as zlib's loop, from the fourth to the 259th, which the window always holds. */
local int match_length(const Bytef *scan, const Bytef *match)
{
    int at;
    for (at = MIN_MATCH; at < MAX_MATCH; at += 8) {
        unsigned long long ahead, behind;
        zmemcpy(&ahead, scan + at, 8);
        zmemcpy(&behind, match + at, 8);
        if (ahead != behind) {
            at += __builtin_ctzll(ahead ^ behind) / 8;
            return at < MAX_MATCH ? at : MAX_MATCH;
        }
    }
    return MAX_MATCH;
}

/* How many steps the chain takes from the string at candidate, up to count of them, each to the string just before that
 * lies in the run of candidate's byte. Eight links and bytes are checked at once where they lie side by side. */
local uInt steps_in_run(const deflate_state *s, IPos candidate, uInt count)
{
    const Bytef *window = s->window;
    const Posf *prev = s->prev;
    const uInt wmask = s->w_mask;
    const unsigned long long repeated = 0x0101010101010101ULL * window[candidate];
    uInt steps = 0;
    while (steps < count) {
        const IPos at = candidate - steps;
#if defined(__SSE2__)
        if (steps + 8 <= count && (at & wmask) >= 7 && at >= 8) {
            const __m128i links = _mm_loadu_si128((const __m128i *)(prev + ((at - 7) & wmask)));
            const __m128i before = _mm_add_epi16(_mm_set1_epi16((short)(at - 8)), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
            unsigned long long bytes;
            zmemcpy(&bytes, window + at - 8, 8);
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(links, before)) == 0xFFFF && bytes == repeated) {
                steps += 8;
                continue;
            }
        }
#endif
        if (prev[at & wmask] != (Pos)(at - 1) || window[at - 1] != (Byte)repeated)
            break;
        steps++;
    }
    return steps;
}

/* For a current string of three equal bytes, takes longest_match's steps from the candidate cur_match on for as long as
 * the chain goes from each string of one run of that byte to the one just before it: the stretch that a long run puts
 * in every chain of its byte. A string of the run matches the current one as far as the shorter of the two runs goes,
 * so the lengths grow by one a step until the candidates' runs reach as far as the current one, and stay then; only
 * where both runs end together are the bytes beyond them compared. Updates the match and the chain's count as the
 * steps would, sets *found when the match is long enough to stop, and returns the last candidate taken, whose link the
 * caller follows next. */
local IPos run_matches(deflate_state *s, IPos cur_match, IPos limit, unsigned *chain_length, int *best_len,
                       int nice_match, int *found)
{
    const Bytef *window = s->window, *scan = window + s->strstart;
    /* The run of the current string, counted up to MAX_MATCH bytes; and that of the candidate, up to one more. */
    const uInt scan_run = end_of_run(window, s->strstart, s->strstart + MAX_MATCH) - s->strstart;
    const uInt reach = end_of_run(window, cur_match, cur_match + scan_run + 1) - cur_match;
    /* The first candidate may lie at the limit itself, and the chain's count may be down to its last step. */
    const uInt room = cur_match > limit ? cur_match - limit - 1 : 0;
    const uInt most = room < *chain_length - 1 ? room : *chain_length - 1;
    /* Candidate i, from 0 to steps, is cur_match - i, and its run reaches reach + i bytes. */
    const uInt steps = steps_in_run(s, cur_match, most);
    const uInt best = (uInt)*best_len, nice = (uInt)nice_match;
    if (reach < scan_run) {
        /* First the candidates whose match is their run: from the first that is longer than the best so far, each is
         * longer than the one before, up to the first that is long enough. */
        const uInt last = scan_run - reach - 1 < steps ? scan_run - reach - 1 : steps;
        const uInt first_better = best >= reach ? best + 1 - reach : 0;
        if (first_better <= last) {
            const uInt first_enough = nice > reach ? nice - reach : 0;
            const uInt stop = first_enough > first_better ? first_enough : first_better;
            const uInt chosen = stop <= last ? stop : last;
            s->match_start = cur_match - chosen;
            *best_len = (int)(reach + chosen);
            if (stop <= last) {
                *found = 1;
                return cur_match - chosen;
            }
        }
    }
    if (scan_run - reach <= steps || reach > scan_run) {
        /* Then, if the chain gets there, the one whose run ends where the current one does, and those beyond it. */
        uInt at = reach > scan_run ? 0 : scan_run - reach;
        if (reach <= scan_run) {
            const int len = scan_run == MAX_MATCH ? MAX_MATCH : match_length(scan, window + cur_match - at);
            if (len > *best_len) {
                s->match_start = cur_match - at;
                *best_len = len;
                if (len >= nice_match) {
                    *found = 1;
                    return cur_match - at;
                }
            }
            at++;
        }
        if (at <= steps && (int)scan_run > *best_len) {
            s->match_start = cur_match - at;
            *best_len = (int)scan_run;
            if ((int)scan_run >= nice_match) {
                *found = 1;
                return cur_match - at;
            }
        }
    }
    *chain_length -= steps;
    return cur_match - steps;
}
#endif

]=])

# The length of a match that longest_match finds, by match_length above.
set(zlib_match_comparison [=[
        len = match_length(scan, match);
]=])

# What starts each step of longest_match's loop: the strings of a run are passed over together, by run_matches above.
set(zlib_match_runs [=[
    do {
        Assert(cur_match < s->strstart, "no future");
        match = s->window + cur_match;

        if (scan[0] == scan[1] && scan[1] == scan[2] && match[0] == scan[0] && match[1] == scan[0]) {
            int found = 0;
            cur_match = run_matches(s, cur_match, limit, &chain_length, &best_len, nice_match, &found);
            if (found)
                break;
#ifdef UNALIGNED_OK
            scan_end = *(ushf*)(scan + best_len - 1);
#else
            scan_end1 = scan[best_len - 1];
            scan_end = scan[best_len];
#endif
            continue;
        }
]=])

# What deflate_slow does first at each step: inside a long run, it outputs at once the matches that its steps would find,
# by run_of_long_matches above, and links their strings as the steps would insert them.
set(zlib_lazy_runs [=[
        if (s->match_length == MIN_MATCH-1 && !s->match_available) {
            const uInt matches = run_of_long_matches(s);
            if (matches > 0) {
                const uInt start = s->strstart;
                uInt taken = 0;
                bflush = 0;
                while (taken < matches && !bflush) {
                    _tr_tally_dist(s, 1, MAX_MATCH - MIN_MATCH, bflush);
                    taken++;
                }
                s->strstart += taken * MAX_MATCH;
                s->lookahead -= taken * MAX_MATCH;
                link_run(s->prev, s->w_mask, start, s->strstart);
                s->head[s->ins_h] = (Pos)(s->strstart - 1);
                s->match_start = s->prev_match = s->strstart - MAX_MATCH - 1;
                s->prev_length = 0;
                if (bflush) FLUSH_BLOCK(s, 0);
                continue;
            }
        }

]=])

# What replaces the insertion loop after a match in deflate_slow: the same strings, up to max_insert.
set(zlib_match_insertion [=[
            s->lookahead -= s->prev_length - 1;
            insert_strings(s, s->strstart + 1,
                           MIN(s->strstart + s->prev_length - 2, max_insert) + 1);
            s->strstart += s->prev_length - 2;
            s->prev_length = 0;
]=])

# The checksum of what is compressed, sixteen bytes at a time: a block of bytes adds them all to a and, to b, a as it was
# times their number, plus each byte as many times as there are bytes from it to the end of the block. The sums are
# those of zlib's loop, and so is the checksum.
set(zlib_adler [=[
#if defined(__SSE2__)
#include <emmintrin.h>

local unsigned long long lane_total(__m128i lanes)
{
    unsigned int parts[4];
    _mm_storeu_si128((__m128i *)parts, lanes);
    return (unsigned long long)parts[0] + parts[1] + parts[2] + parts[3];
}
#endif

uLong ZEXPORT adler32_z(adler, buf, len)
    uLong adler;
    const Bytef *buf;
    z_size_t len;
{
#if defined(__SSE2__)
    /* In blocks of at most NMAX bytes, whose sums fit the lanes. */
    const __m128i zero = _mm_setzero_si128();
    const __m128i first_weights = _mm_set_epi16(9, 10, 11, 12, 13, 14, 15, 16);
    const __m128i last_weights = _mm_set_epi16(1, 2, 3, 4, 5, 6, 7, 8);
    unsigned long long a = adler & 0xffff, b = (adler >> 16) & 0xffff;
    if (buf == Z_NULL || len < 16)
        return adler32_bytes(adler, buf, len);
    while (len >= 16) {
        z_size_t chunks = (len < NMAX ? len : NMAX) / 16;
        __m128i sums = zero, earlier = zero, weighted = zero;
        len -= 16 * chunks;
        b += a * 16 * chunks;
        for (; chunks > 0; chunks--, buf += 16) {
            __m128i bytes = _mm_loadu_si128((const __m128i *)buf);
            earlier = _mm_add_epi32(earlier, sums);
            sums = _mm_add_epi32(sums, _mm_sad_epu8(bytes, zero));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), first_weights));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), last_weights));
        }
        a = (a + lane_total(sums)) % BASE;
        b = (b + 16 * lane_total(earlier) + lane_total(weighted)) % BASE;
    }
    return adler32_bytes((uLong)(a | b << 16), buf, len);
#else
    return adler32_bytes(adler, buf, len);
#endif
}

]=])

# patch_zlib(FROM TO): FROM holds zlib's sources; TO receives the patched deflate.c and adler32.c.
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

    replace_once(tail [=[
            s->lookahead -= s->prev_length - 1;
            s->prev_length -= 2;
            do {
                if (++s->strstart <= max_insert) {
                    INSERT_STRING(s, s->strstart, hash_head);
                }
            } while (--s->prev_length != 0);
]=] "${zlib_match_insertion}")
    set(lazy_step [=[
        /* Insert the string window[strstart .. strstart + 2] in the
         * dictionary, and set hash_head to the head of the hash chain:
         */
        hash_head = NIL;
        if (s->lookahead >= MIN_MATCH) {
            INSERT_STRING(s, s->strstart, hash_head);
        }

        /* Find the longest match, discarding those <= prev_length.
         */
]=])
    replace_once(tail "${lazy_step}" "${zlib_lazy_runs}${lazy_step}")
    replace_once(tail [=[
        scan++, match++;
        do {
        } while (*(ushf*)(scan += 2) == *(ushf*)(match += 2) &&
                 *(ushf*)(scan += 2) == *(ushf*)(match += 2) &&
                 *(ushf*)(scan += 2) == *(ushf*)(match += 2) &&
                 *(ushf*)(scan += 2) == *(ushf*)(match += 2) &&
                 scan < strend);
        /* The funny "do {}" generates better code on most compilers */

        /* Here, scan <= window + strstart + 257 */
        Assert(scan <= s->window + (unsigned)(s->window_size - 1),
               "wild scan");
        if (*scan == *match) scan++;

        len = (MAX_MATCH - 1) - (int)(strend - scan);
        scan = strend - (MAX_MATCH-1);
]=] "${zlib_match_comparison}")
    replace_once(tail [=[
    do {
        Assert(cur_match < s->strstart, "no future");
        match = s->window + cur_match;
]=] "${zlib_match_runs}")
    write_if_changed(${to}/deflate.c "${head}${zlib_slide}${tail}")

    file(READ ${from}/adler32.c text)
    set(anchor "/* ========================================================================= */\nuLong ZEXPORT adler32(adler, buf, len)")
    replace_once(text "uLong ZEXPORT adler32_z(adler, buf, len)\n" "local uLong adler32_bytes(adler, buf, len)\n")
    replace_once(text "${anchor}" "${zlib_adler}${anchor}")
    write_if_changed(${to}/adler32.c "${text}")
endfunction()
