#include "core/natural.h"

#include <bit>
#include <utility>

namespace korv {

Natural::Natural(uint128 v) {
    while (v != 0) {
        words_.push_back(static_cast<std::uint64_t>(v));
        v >>= 64;
    }
}

Natural Natural::power2(int n) {
    Natural r(1);
    r.shiftLeft(n);
    return r;
}

int Natural::bitLength() const {
    if (words_.empty()) {
        return 0;
    }
    return 64 * static_cast<int>(words_.size()) - std::countl_zero(words_.back());
}

bool Natural::bit(int i) const {
    auto w = static_cast<std::size_t>(i / 64);
    return w < words_.size() && ((words_[w] >> (i % 64)) & 1u) != 0;
}

std::uint64_t Natural::bits64(int from) const {
    std::uint64_t r = 0;
    for (int i = 0; i < 64; ++i) {
        if (bit(from + i)) {
            r |= std::uint64_t{1} << i;
        }
    }
    return r;
}

Natural Natural::lowBits(int n) const {
    Natural r;
    auto full = static_cast<std::size_t>(n / 64);
    for (std::size_t i = 0; i < words_.size() && i <= full; ++i) {
        std::uint64_t w = words_[i];
        if (i == full) {
            w = n % 64 == 0 ? 0 : w & ((std::uint64_t{1} << (n % 64)) - 1);
        }
        r.words_.push_back(w);
    }
    r.trim();
    return r;
}

void Natural::shiftLeft(int n) {
    if (isZero() || n == 0) {
        return;
    }
    auto whole = static_cast<std::size_t>(n / 64);
    int part = n % 64;
    std::vector<std::uint64_t> r(whole, 0);
    std::uint64_t carry = 0;
    for (std::uint64_t w : words_) {
        r.push_back(part == 0 ? w : (w << part) | carry);
        carry = part == 0 ? 0 : w >> (64 - part);
    }
    r.push_back(carry);
    words_ = std::move(r);
    trim();
}

void Natural::shiftRight(int n) {
    auto whole = static_cast<std::size_t>(n / 64);
    int part = n % 64;
    if (whole >= words_.size()) {
        words_.clear();
        return;
    }
    std::vector<std::uint64_t> r;
    for (std::size_t i = whole; i < words_.size(); ++i) {
        std::uint64_t w = words_[i] >> part;
        if (part != 0 && i + 1 < words_.size()) {
            w |= words_[i + 1] << (64 - part);
        }
        r.push_back(w);
    }
    words_ = std::move(r);
    trim();
}

void Natural::add(const Natural& b) {
    if (words_.size() < b.words_.size()) {
        words_.resize(b.words_.size(), 0);
    }
    uint128 carry = 0;
    for (std::size_t i = 0; i < words_.size(); ++i) {
        carry += static_cast<uint128>(words_[i]) + (i < b.words_.size() ? b.words_[i] : 0);
        words_[i] = static_cast<std::uint64_t>(carry);
        carry >>= 64;
    }
    if (carry != 0) {
        words_.push_back(static_cast<std::uint64_t>(carry));
    }
}

void Natural::subtract(const Natural& b) {
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < words_.size(); ++i) {
        std::uint64_t bw = i < b.words_.size() ? b.words_[i] : 0;
        std::uint64_t d = words_[i] - bw - borrow;
        borrow = (words_[i] < bw || (words_[i] == bw && borrow != 0)) ? 1 : 0;
        words_[i] = d;
    }
    trim();
}

void Natural::multiplySmall(std::uint64_t m) {
    uint128 carry = 0;
    for (std::uint64_t& w : words_) {
        carry += static_cast<uint128>(w) * m;
        w = static_cast<std::uint64_t>(carry);
        carry >>= 64;
    }
    if (carry != 0) {
        words_.push_back(static_cast<std::uint64_t>(carry));
    }
    trim();
}

void Natural::divideSmall(std::uint64_t d) {
    uint128 rest = 0;
    for (std::size_t i = words_.size(); i-- > 0;) {
        rest = (rest << 64) | words_[i];
        words_[i] = static_cast<std::uint64_t>(rest / d);
        rest %= d;
    }
    trim();
}

void Natural::trim() {
    while (!words_.empty() && words_.back() == 0) {
        words_.pop_back();
    }
}

int compare(const Natural& a, const Natural& b) {
    if (a.words_.size() != b.words_.size()) {
        return a.words_.size() < b.words_.size() ? -1 : 1;
    }
    for (std::size_t i = a.words_.size(); i-- > 0;) {
        if (a.words_[i] != b.words_[i]) {
            return a.words_[i] < b.words_[i] ? -1 : 1;
        }
    }
    return 0;
}

Natural multiply(const Natural& a, const Natural& b) {
    Natural r;
    if (a.isZero() || b.isZero()) {
        return r;
    }
    r.words_.assign(a.words_.size() + b.words_.size(), 0);
    for (std::size_t i = 0; i < a.words_.size(); ++i) {
        uint128 carry = 0;
        for (std::size_t j = 0; j < b.words_.size(); ++j) {
            carry += static_cast<uint128>(a.words_[i]) * b.words_[j] + r.words_[i + j];
            r.words_[i + j] = static_cast<std::uint64_t>(carry);
            carry >>= 64;
        }
        r.words_[i + b.words_.size()] = static_cast<std::uint64_t>(carry);
    }
    r.trim();
    return r;
}

Natural divide(const Natural& a, const Natural& b) {
    Natural quotient, rest;
    quotient.words_.assign(a.words_.size(), 0);
    for (int i = a.bitLength() - 1; i >= 0; --i) {
        rest.shiftLeft(1);
        if (a.bit(i)) {
            if (rest.isZero()) {
                rest.words_.push_back(1);
            } else {
                rest.words_[0] |= 1;
            }
        }
        if (compare(rest, b) >= 0) {
            rest.subtract(b);
            quotient.words_[static_cast<std::size_t>(i / 64)] |= std::uint64_t{1} << (i % 64);
        }
    }
    quotient.trim();
    return quotient;
}

}  // namespace korv
