/*
 * Reads a model file from front to back and compares its sizes and counts with the layout the
 * speech library expects. check_model_file goes through header, mel filters, vocabulary and
 * tensors in file order, and a later step relies on the header values that check_hparams has
 * accepted. All of them share one model_reader, whose position moves on with what is read or
 * skipped. A failed check throws with the reason, and check_model_file turns that into its return
 * value. Tensor data is skipped, not examined.
 */
#include "voxscribe/model_check.hpp"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <stdexcept>

#include "ggml.h"

namespace {

constexpr std::uint32_t k_magic = 0x67676d6c;  // "ggml"
constexpr std::int32_t k_min_vocab = 51864;   // the special-token ids are fixed below this
constexpr std::int32_t k_audio_ctx = 1500;    // the library always encodes 30-second windows
constexpr std::int32_t k_fft_bins = 201;

struct hparams {
    std::int32_t n_vocab, n_audio_ctx, n_audio_state, n_audio_head, n_audio_layer;
    std::int32_t n_text_ctx, n_text_state, n_text_head, n_text_layer, n_mels, ftype;
};

// unique_ptr calls its deleter for a non-null pointer only, so fclose never gets a null one.
struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Borrows the open file and keeps pos_ in step with the file position, so that a length claimed by
// the file can be held against what is left before it is used.
class model_reader {
public:
    explicit model_reader(std::FILE* f) : f_(f) {
        // If the seek fails size_ stays 0, and then read_text and skip refuse any length but 0.
        if (std::fseek(f_, 0, SEEK_END) == 0) size_ = std::ftell(f_);
        std::rewind(f_);
    }

    // Copies the bytes as they stand in the file, so T must be a plain type in the machine's own
    // byte order.
    template <typename T>
    T read(const char* what) {
        T value;
        if (std::fread(&value, sizeof value, 1, f_) != 1) fail(std::string("the file ends in ") + what);
        pos_ += sizeof value;
        return value;
    }
    std::string read_text(std::uint32_t len, const char* what) {
        // Comes before the allocation, so a huge length in a short file costs no memory.
        need(len, what);
        std::string text(len, '\0');
        if (len && std::fread(text.data(), 1, len, f_) != len) fail(std::string("the file ends in ") + what);
        pos_ += len;
        return text;
    }
    void skip(std::uint64_t count, const char* what) {
        // Seeking past the end of a file can succeed, so this test is what notices data cut short.
        need(count, what);
        if (std::fseek(f_, static_cast<long>(count), SEEK_CUR) != 0) fail(std::string("cannot read ") + what);
        pos_ += count;
    }
    // Unsigned subtraction would wrap to a huge number if pos_ were ever beyond size_.
    std::uint64_t remaining() const { return size_ > pos_ ? size_ - pos_ : 0; }

    [[noreturn]] static void fail(const std::string& why) { throw std::runtime_error(why); }

private:
    void need(std::uint64_t count, const char* what) const {
        if (count > remaining()) fail(std::string("the file ends in ") + what);
    }

    std::FILE* f_;
    std::uint64_t size_ = 0;
    std::uint64_t pos_ = 0;
};

void require(bool condition, const std::string& why) {
    if (!condition) model_reader::fail(why);
}

// The weight types the library can load; for any other ftype it stops the process.
bool known_ftype(std::int32_t ftype) {
    // A quantised file stores its quantisation version times the factor on top of the type, so the
    // remainder is the type itself.
    switch (static_cast<wsp_ggml_ftype>(ftype % WSP_GGML_QNT_VERSION_FACTOR)) {
        case WSP_GGML_FTYPE_ALL_F32: case WSP_GGML_FTYPE_MOSTLY_F16: case WSP_GGML_FTYPE_MOSTLY_BF16:
        case WSP_GGML_FTYPE_MOSTLY_Q4_0: case WSP_GGML_FTYPE_MOSTLY_Q4_1: case WSP_GGML_FTYPE_MOSTLY_Q1_0:
        case WSP_GGML_FTYPE_MOSTLY_Q2_0: case WSP_GGML_FTYPE_MOSTLY_Q5_0: case WSP_GGML_FTYPE_MOSTLY_Q5_1:
        case WSP_GGML_FTYPE_MOSTLY_Q8_0: case WSP_GGML_FTYPE_MOSTLY_MXFP4: case WSP_GGML_FTYPE_MOSTLY_NVFP4:
        case WSP_GGML_FTYPE_MOSTLY_Q2_K: case WSP_GGML_FTYPE_MOSTLY_Q3_K: case WSP_GGML_FTYPE_MOSTLY_Q4_K:
        case WSP_GGML_FTYPE_MOSTLY_Q5_K: case WSP_GGML_FTYPE_MOSTLY_Q6_K: case WSP_GGML_FTYPE_MOSTLY_IQ2_XXS:
        case WSP_GGML_FTYPE_MOSTLY_IQ2_XS: case WSP_GGML_FTYPE_MOSTLY_IQ3_XXS: case WSP_GGML_FTYPE_MOSTLY_IQ1_S:
        case WSP_GGML_FTYPE_MOSTLY_IQ1_M: case WSP_GGML_FTYPE_MOSTLY_IQ4_NL: case WSP_GGML_FTYPE_MOSTLY_IQ4_XS:
        case WSP_GGML_FTYPE_MOSTLY_IQ3_S: case WSP_GGML_FTYPE_MOSTLY_IQ2_S:
            // A negative multiple of the factor leaves remainder 0, which would match
            // WSP_GGML_FTYPE_ALL_F32.
            return ftype >= 0;
        default:
            return false;
    }
}

void check_hparams(const hparams& h) {
    require(known_ftype(h.ftype), "unknown weight type (ftype " + std::to_string(h.ftype) + ")");
    require(h.n_vocab >= k_min_vocab && h.n_vocab <= (1 << 20), "implausible vocabulary size");
    require(h.n_audio_ctx == k_audio_ctx, "audio context must be 1500");
    require(h.n_text_ctx >= 1 && h.n_text_ctx <= (1 << 16), "implausible text context");
    require(h.n_audio_state >= 1 && h.n_audio_state <= (1 << 14), "implausible state size");
    require(h.n_text_state == h.n_audio_state, "audio and text state sizes differ");
    // The test for at least 1 comes first and keeps the remainder from dividing by zero.
    require(h.n_audio_head >= 1 && h.n_audio_state % h.n_audio_head == 0, "audio heads do not divide the state");
    require(h.n_text_head >= 1 && h.n_text_state % h.n_text_head == 0, "text heads do not divide the state");
    require(h.n_audio_layer >= 1 && h.n_audio_layer <= 256, "implausible audio layer count");
    require(h.n_text_layer >= 1 && h.n_text_layer <= 256, "implausible text layer count");
    require(h.n_mels >= 1 && h.n_mels <= 1024, "implausible mel band count");
}

void check_filters(model_reader& in, const hparams& h) {
    const auto n_mel = in.read<std::int32_t>("the mel filters");
    const auto n_fft = in.read<std::int32_t>("the mel filters");
    require(n_mel == h.n_mels, "mel filter count differs from the mel band count");
    require(n_fft == k_fft_bins, "mel filters must have 201 bins");
    // Both counts are known to be positive here. With 80 mel bands this skips 80 * 201 * 4 = 64320
    // bytes.
    in.skip(std::uint64_t(n_mel) * n_fft * sizeof(float), "the mel filters");
}

void check_vocab(model_reader& in, const hparams& h) {
    const auto count = in.read<std::int32_t>("the vocabulary");
    // The file may list fewer tokens than the header announces, but not more.
    require(count >= 0 && count <= h.n_vocab, "vocabulary larger than the model's");
    bool has_blank = false;
    for (std::int32_t i = 0; i < count; ++i) {
        const auto len = in.read<std::uint32_t>("the vocabulary");
        require(len <= 4096, "implausible token length");
        // read_text has to stand left of the ||. On the right it would not run once the blank was
        // found, and the next length would be read from the middle of a token.
        has_blank = in.read_text(len, "the vocabulary") == " " || has_blank;
    }
    // Decoding suppresses the blank token by default and looks it up by its text.
    require(has_blank, "the vocabulary has no blank token");
}

void check_tensors(model_reader& in, const hparams& h) {
    // Fixed tensors plus a number per layer: with 4 audio and 4 text layers, 7 + 60 + 4 + 96 =
    // 167. The layer limits in check_hparams keep this far from overflow.
    const int expected = 7 + 15 * h.n_audio_layer + 4 + 24 * h.n_text_layer;
    std::set<std::string> names;
    // Ends quietly when less than a header is left; a file that stops between two tensors is
    // caught by the count at the end.
    while (in.remaining() >= 3 * sizeof(std::int32_t)) {
        const auto n_dims = in.read<std::int32_t>("a tensor header");
        const auto name_len = in.read<std::int32_t>("a tensor header");
        const auto ttype = in.read<std::int32_t>("a tensor header");
        require(n_dims >= 1 && n_dims <= 4, "bad tensor dimension count");
        require(name_len >= 1 && name_len <= 1024, "bad tensor name length");
        require(ttype >= 0 && ttype < WSP_GGML_TYPE_COUNT, "unknown tensor type");
        const auto type = static_cast<wsp_ggml_type>(ttype);
        const std::int64_t block = wsp_ggml_blck_size(type);
        const std::size_t type_size = wsp_ggml_type_size(type);
        // Also protects the divisions by block below.
        require(block > 0 && type_size > 0, "unknown tensor type");
        std::uint64_t elements = 1;
        for (int d = 0; d < n_dims; ++d) {
            const auto ne = in.read<std::int32_t>("a tensor header");
            require(ne >= 1 && ne <= (1 << 28), "bad tensor shape");
            elements *= std::uint64_t(ne);
            // Tested after every dimension: at most 2^34 times the next 2^28 gives 2^62, which
            // still fits 64 bits.
            require(elements <= (std::uint64_t(1) << 34), "implausible tensor size");
        }
        require(elements % std::uint64_t(block) == 0, "tensor size does not fit its type");
        // insert reports false for a name already there. Without this a repeated tensor could hide
        // behind a matching number of headers.
        require(names.insert(in.read_text(std::uint32_t(name_len), "a tensor name")).second, "duplicate tensor");
        // Whole blocks times bytes per block: 384 x 1500 elements in 16-bit floats take 576000 * 2
        // bytes.
        in.skip(elements / block * type_size, "tensor data");
    }
    require(static_cast<int>(names.size()) == expected,
            "expected " + std::to_string(expected) + " tensors, found " + std::to_string(names.size()));
}

}  // namespace

std::optional<std::string> check_model_file(const std::string& path, model_shape* shape) {
    std::unique_ptr<std::FILE, file_closer> file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::string("cannot open the file");
    try {
        model_reader in(file.get());
        require(in.read<std::uint32_t>("the header") == k_magic, "not a ggml model file");
        hparams h{};
        // The fields are read in the order they have in the file, so these lines cannot be
        // rearranged.
        h.n_vocab = in.read<std::int32_t>("the header");
        h.n_audio_ctx = in.read<std::int32_t>("the header");
        h.n_audio_state = in.read<std::int32_t>("the header");
        h.n_audio_head = in.read<std::int32_t>("the header");
        h.n_audio_layer = in.read<std::int32_t>("the header");
        h.n_text_ctx = in.read<std::int32_t>("the header");
        h.n_text_state = in.read<std::int32_t>("the header");
        h.n_text_head = in.read<std::int32_t>("the header");
        h.n_text_layer = in.read<std::int32_t>("the header");
        h.n_mels = in.read<std::int32_t>("the header");
        h.ftype = in.read<std::int32_t>("the header");
        check_hparams(h);
        check_filters(in, h);
        check_vocab(in, h);
        check_tensors(in, h);
        // Set after the last check, so a refused file leaves the caller's shape untouched.
        if (shape) *shape = {h.n_text_layer, h.n_text_head};
    } catch (const std::exception& err) {
        return std::string(err.what());
    }
    return std::nullopt;
}
