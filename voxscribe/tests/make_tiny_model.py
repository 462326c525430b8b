#!/usr/bin/env python3
"""Writes a tiny random-weight speech model in the ggml binary format that the speech
library loads, so that tests run the real transcription path without a downloaded model.

Standard library only. The recognised text of such a model is meaningless; with fixed seeds
and settings it is the same on every run, which is what the tests rely on.

File layout (all little-endian):
  u32   magic 0x67676d6c ("ggml")
  i32 x 11 hparams: n_vocab n_audio_ctx n_audio_state n_audio_head n_audio_layer
                    n_text_ctx n_text_state n_text_head n_text_layer n_mels ftype
  i32   n_mel (== n_mels), i32 n_fft (== 201), f32[n_mel*n_fft] mel filter bank (row-major by mel)
  i32   n_tokens in file, then per token: u32 len, len bytes (n_tokens may be < n_vocab;
        the loader synthesizes names for the rest, incl. special tokens; the token " " must
        be present or whisper_full throws std::out_of_range with default params)
  tensors until EOF, each: i32 n_dims, i32 name_len, i32 ttype, i32 ne[n_dims] (ne[0] fastest),
        name bytes, raw data (ttype 0 = f32, 1 = f16, 8 = q8_0), no padding/alignment.
"""
import argparse
import math
import random
import struct
import sys

GGML_MAGIC = 0x67676D6C
N_FFT_BINS = 1 + 400 // 2          # WHISPER_N_FFT = 400 -> 201 bins
SAMPLE_RATE = 16000
T_F32, T_F16, T_Q8_0 = 0, 1, 8
FTYPE_TO_WTYPE = {0: T_F32, 1: T_F16, 7: T_Q8_0}  # file ftype -> type of the 2-D weights


def slaney_mel_filters(n_mels, sr=SAMPLE_RATE, n_bins=N_FFT_BINS):
    """librosa.filters.mel(sr, n_fft=400, n_mels, htk=False, norm='slaney'), pure Python."""
    f_sp, min_log_hz = 200.0 / 3, 1000.0
    min_log_mel, logstep = min_log_hz / f_sp, math.log(6.4) / 27.0

    def hz_to_mel(f):
        return f / f_sp if f < min_log_hz else min_log_mel + math.log(f / min_log_hz) / logstep

    def mel_to_hz(m):
        return f_sp * m if m < min_log_mel else min_log_hz * math.exp(logstep * (m - min_log_mel))

    fmax = sr / 2.0
    mmin, mmax = hz_to_mel(0.0), hz_to_mel(fmax)
    mel_f = [mel_to_hz(mmin + (mmax - mmin) * i / (n_mels + 1)) for i in range(n_mels + 2)]
    fft_f = [fmax * k / (n_bins - 1) for k in range(n_bins)]
    out = []
    for i in range(n_mels):
        lo, c, hi = mel_f[i], mel_f[i + 1], mel_f[i + 2]
        enorm = 2.0 / (hi - lo)
        for f in fft_f:
            w = max(0.0, min((f - lo) / (c - lo), (hi - f) / (hi - c)))
            out.append(w * enorm)
    return out


class Writer:
    def __init__(self, fh, rng):
        self.fh, self.rng = fh, rng
        # a pool of N(0,1) samples; tensors are built from random slices of it (fast, deterministic)
        self.pool = [rng.gauss(0.0, 1.0) for _ in range(1 << 16)]
        self.count = 0
        self.nbytes = 0

    def i32(self, *v):
        self.fh.write(struct.pack("<%di" % len(v), *v))

    def values(self, n, std, const=None):
        if const is not None:
            return [const] * n
        out, pool, P = [], self.pool, len(self.pool)
        while len(out) < n:
            off = self.rng.randrange(P - 4096)
            take = min(4096, n - len(out))
            out.extend(pool[off:off + take])
        return [x * std for x in out]

    @staticmethod
    def encode(vals, ttype):
        if ttype == T_F32:
            return struct.pack("<%df" % len(vals), *vals)
        if ttype == T_F16:
            return struct.pack("<%de" % len(vals), *vals)
        if ttype == T_Q8_0:                     # blocks of 32: f16 scale d, 32 x int8 q; x = d*q
            assert len(vals) % 32 == 0
            parts = []
            for b in range(0, len(vals), 32):
                blk = vals[b:b + 32]
                amax = max(abs(x) for x in blk)
                d = amax / 127.0
                inv = 1.0 / d if d else 0.0
                q = [max(-127, min(127, int(round(x * inv)))) for x in blk]
                parts.append(struct.pack("<e32b", d, *q))
            return b"".join(parts)
        raise ValueError(ttype)

    def tensor(self, name, ne, ttype, std=0.02, const=None, zero_rows=None, row_bias=None):
        n = 1
        for d in ne:
            n *= d
        nb = name.encode()
        self.i32(len(ne), len(nb), ttype, *ne)
        self.fh.write(nb)
        vals = self.values(n, std, const)
        if zero_rows:                           # rows along ne[1], each ne[0] long
            lo, hi = zero_rows
            vals[lo * ne[0]:hi * ne[0]] = [0.0] * ((hi - lo) * ne[0])
        if row_bias:                            # (lo, hi, value, rest): add value to rows lo..hi, set the rest
            lo, hi, value, rest = row_bias
            for r in range(ne[1]):
                row = slice(r * ne[0], (r + 1) * ne[0])
                if lo <= r < hi:
                    vals[row] = [x + value for x in vals[row]]
                else:
                    vals[row] = [rest] * ne[0]
        data = self.encode(vals, ttype)
        self.fh.write(data)
        self.count += 1
        self.nbytes += len(data)


def tiny_vocab(n):
    base = [chr(c) for c in range(ord("!"), ord("/") + 1)] + list(":;<=>?@[\\]^_`{|}~")
    base += [str(i) for i in range(10)] + [chr(c) for c in range(ord("A"), ord("Z") + 1)]
    base += [chr(c) for c in range(ord("a"), ord("z") + 1)]
    words = " the be to of and a in that have it for not on with he as you do at this but his by".split()
    # " " must exist: whisper_full's suppress_blank (on by default) does token_to_id.at(" ")
    toks = base + [" "] + [" " + w for w in words]
    i = 0
    while len(toks) < n:
        toks.append(" tok%d" % i)
        i += 1
    return toks[:n]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("out")
    ap.add_argument("--state", type=int, default=64, help="n_audio_state == n_text_state")
    ap.add_argument("--heads", type=int, default=4)
    ap.add_argument("--audio-layers", type=int, default=1)
    ap.add_argument("--text-layers", type=int, default=1)
    ap.add_argument("--audio-ctx", type=int, default=1500, help="1500 = 30 s window (standard)")
    ap.add_argument("--text-ctx", type=int, default=448)
    ap.add_argument("--mels", type=int, default=80)
    ap.add_argument("--n-vocab", type=int, default=51864,
                    help=">= 51864 (special token ids are fixed: eot=50256 ... beg=50363); 51865+ = multilingual")
    ap.add_argument("--file-vocab", type=int, default=200, help="tokens written to the file (rest synthesized)")
    ap.add_argument("--ftype", type=int, default=1, choices=sorted(FTYPE_TO_WTYPE), help="0 f32, 1 f16, 7 q8_0")
    ap.add_argument("--seed", type=int, default=1234)
    ap.add_argument("--text-from-file-vocab", action="store_true",
                    help="zero the embeddings of the synthesized ordinary tokens (ids file_vocab..50255) so that "
                         "decoded text uses only the tokens written to the file")
    ap.add_argument("--prefer-file-text", action="store_true",
                    help="bias decoding towards the tokens written to the file (for grammar-driven tests)")
    a = ap.parse_args()
    if a.n_vocab < 51864:
        sys.exit("n_vocab must be >= 51864")
    if a.state % a.heads:
        sys.exit("state must be divisible by heads")
    wtype = FTYPE_TO_WTYPE[a.ftype]
    vtype = T_F32 if wtype == T_F32 else T_F16      # conv weights: f32 for ftype 0, else f16
    if wtype == T_Q8_0 and a.state % 32:
        sys.exit("q8_0 needs state % 32 == 0")
    S, L = a.state, a.mels
    rng = random.Random(a.seed)
    ftype_field = a.ftype + (1000 * 2 if a.ftype >= 2 else 0)   # qntvr*WSP_GGML_QNT_VERSION_FACTOR for quantized

    with open(a.out, "wb") as fh:
        w = Writer(fh, rng)
        fh.write(struct.pack("<I", GGML_MAGIC))
        w.i32(a.n_vocab, a.audio_ctx, S, a.heads, a.audio_layers,
              a.text_ctx, S, a.heads, a.text_layers, L, ftype_field)
        filt = slaney_mel_filters(L)
        w.i32(L, N_FFT_BINS)
        fh.write(struct.pack("<%df" % len(filt), *filt))
        toks = tiny_vocab(a.file_vocab)
        w.i32(len(toks))
        for t in toks:
            b = t.encode()
            fh.write(struct.pack("<I", len(b)) + b)

        sd = 1.0 / math.sqrt(S)
        # encoder
        w.tensor("encoder.positional_embedding", [S, a.audio_ctx], T_F32, 0.02)
        w.tensor("encoder.conv1.weight", [3, L, S], vtype, 1.0 / math.sqrt(3 * L))
        w.tensor("encoder.conv1.bias", [1, S], T_F32, const=0.0)
        w.tensor("encoder.conv2.weight", [3, S, S], vtype, 1.0 / math.sqrt(3 * S))
        w.tensor("encoder.conv2.bias", [1, S], T_F32, const=0.0)
        w.tensor("encoder.ln_post.weight", [S], T_F32, const=1.0)
        w.tensor("encoder.ln_post.bias", [S], T_F32, const=0.0)

        def block(prefix, cross=False):
            names = [("attn", "attn_ln")] + ([("cross_attn", "cross_attn_ln")] if cross else [])
            for att, ln in names:
                w.tensor(f"{prefix}.{ln}.weight", [S], T_F32, const=1.0)
                w.tensor(f"{prefix}.{ln}.bias", [S], T_F32, const=0.0)
                w.tensor(f"{prefix}.{att}.query.weight", [S, S], wtype, sd)
                w.tensor(f"{prefix}.{att}.query.bias", [S], T_F32, const=0.0)
                w.tensor(f"{prefix}.{att}.key.weight", [S, S], wtype, sd)      # key has no bias
                w.tensor(f"{prefix}.{att}.value.weight", [S, S], wtype, sd)
                w.tensor(f"{prefix}.{att}.value.bias", [S], T_F32, const=0.0)
                w.tensor(f"{prefix}.{att}.out.weight", [S, S], wtype, sd)
                w.tensor(f"{prefix}.{att}.out.bias", [S], T_F32, const=0.0)
            w.tensor(f"{prefix}.mlp_ln.weight", [S], T_F32, const=1.0)
            w.tensor(f"{prefix}.mlp_ln.bias", [S], T_F32, const=0.0)
            w.tensor(f"{prefix}.mlp.0.weight", [S, 4 * S], wtype, sd)
            w.tensor(f"{prefix}.mlp.0.bias", [4 * S], T_F32, const=0.0)
            w.tensor(f"{prefix}.mlp.2.weight", [4 * S, S], wtype, 1.0 / math.sqrt(4 * S))
            w.tensor(f"{prefix}.mlp.2.bias", [S], T_F32, const=0.0)

        for i in range(a.audio_layers):
            block(f"encoder.blocks.{i}")
        # decoder
        w.tensor("decoder.positional_embedding", [S, a.text_ctx], T_F32, 0.02)
        zr = (a.file_vocab, 50256) if a.text_from_file_vocab else None
        # With --prefer-file-text the final layer norm adds 1 to every component, which turns a
        # constant embedding offset into a logit offset: the file's tokens gain, every other
        # token (special and timestamp tokens included) loses, so text continues for as long
        # as a grammar allows it.
        rb = (0, a.file_vocab, 0.15, -0.15) if a.prefer_file_text else None
        w.tensor("decoder.token_embedding.weight", [S, a.n_vocab], wtype, 0.02, zero_rows=zr, row_bias=rb)
        w.tensor("decoder.ln.weight", [S], T_F32, const=1.0)
        w.tensor("decoder.ln.bias", [S], T_F32, const=1.0 if a.prefer_file_text else 0.0)
        for i in range(a.text_layers):
            block(f"decoder.blocks.{i}", cross=True)
        expected = 7 + 15 * a.audio_layers + 4 + 24 * a.text_layers
        assert w.count == expected, (w.count, expected)
    print(f"wrote {a.out}: {w.count} tensors, {w.nbytes / 1e6:.2f} MB of weights, "
          f"state={S} heads={a.heads} layers={a.audio_layers}/{a.text_layers} n_vocab={a.n_vocab} ftype={a.ftype}")


if __name__ == "__main__":
    main()
