// The wavefront's code, made once for each vector unit: filter_wavefront.cpp includes this
// file several times, each time in a namespace of its own and with the compiler told which
// instructions it may use there (so it has no include guard), and CORVANE_WAVEFRONT_AVX2 or
// CORVANE_WAVEFRONT_AVX512 defined where those are the instructions: AVX2 at least.
#if !defined(CORVANE_WAVEFRONT_AVX2)
#error "the wavefront needs AVX2's instructions at least"
#endif

// Lanes: one filter each, Lanes of them side by side in one vector of each kind.
template <int Lanes>
struct Vectors;
template <>
struct Vectors<4> {
    using Doubles = double __attribute__((vector_size(32)));
    using Floats = float __attribute__((vector_size(16)));
    using Ints = std::int32_t __attribute__((vector_size(16)));
    using Longs = std::int64_t __attribute__((vector_size(32)));
    using Shorts = std::int16_t __attribute__((vector_size(8)));
    static constexpr Ints LaneNumbers = {0, 1, 2, 3};
    // What each filter hears: the first filter `first`, every other the level before it.
    [[gnu::always_inline]] static Ints Heard(std::int32_t first, const Ints& levels) {
        return __builtin_shufflevector(Ints{first}, levels, 0, 4, 5, 6);
    }
    [[gnu::always_inline]] static Doubles Heard(double first, const Doubles& levels) {
        return __builtin_shufflevector(Doubles{first}, levels, 0, 4, 5, 6);
    }
};
template <>
struct Vectors<8> {
    using Doubles = double __attribute__((vector_size(64)));
    using Floats = float __attribute__((vector_size(32)));
    using Ints = std::int32_t __attribute__((vector_size(32)));
    using Longs = std::int64_t __attribute__((vector_size(64)));
    using Shorts = std::int16_t __attribute__((vector_size(16)));
    static constexpr Ints LaneNumbers = {0, 1, 2, 3, 4, 5, 6, 7};
    [[gnu::always_inline]] static Ints Heard(std::int32_t first, const Ints& levels) {
        return __builtin_shufflevector(Ints{first}, levels, 0, 8, 9, 10, 11, 12, 13, 14);
    }
    [[gnu::always_inline]] static Doubles Heard(double first, const Doubles& levels) {
        return __builtin_shufflevector(Doubles{first}, levels, 0, 8, 9, 10, 11, 12, 13, 14);
    }
};

// The same bits as another type of the same size: std::bit_cast, which the sanitizers' build of
// this compiler takes for a load through a null pointer where vectors are involved.
template <class To, class From>
[[gnu::always_inline]] inline To Copied(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// The steps the compiler's general code makes slowly, or not in the one instruction the unit
// has for them, in the unit's own instructions: widening to doubles, whether any lane of a
// comparison is set, maximum, minimum and truncation.
template <class Doubles, class Narrow>
[[gnu::always_inline]] inline Doubles Widen(const Narrow& narrow) {
#if defined(CORVANE_WAVEFRONT_AVX512)
    if constexpr (sizeof(Doubles) == 64 &&
                  std::is_integral_v<std::remove_cvref_t<decltype(narrow[0])>>)
        return Copied<Doubles>(_mm512_cvtepi32_pd(Copied<__m256i>(narrow)));
    else if constexpr (sizeof(Doubles) == 64)
        return Copied<Doubles>(_mm512_cvtps_pd(Copied<__m256>(narrow)));
#endif
    return __builtin_convertvector(narrow, Doubles);
}

template <class Ints>
[[gnu::always_inline]] inline bool AnyLane(const Ints& mask) {
    if constexpr (sizeof mask == 16) {
        const auto m = Copied<__m128i>(mask);
        return !_mm_testz_si128(m, m);
    } else {
        const auto m = Copied<__m256i>(mask);
        return !_mm256_testz_si256(m, m);
    }
}

// One of the unit's instructions on the whole vector: of 4 doubles (AVX2), or of 8 (AVX-512).
template <class Doubles, class Op>
[[gnu::always_inline]] inline Doubles Whole(const Doubles& a, const Doubles& b, Op op) {
    if constexpr (sizeof(Doubles) == 32) {
        return Copied<Doubles>(op(Copied<__m256d>(a), Copied<__m256d>(b)));
    } else {
#if defined(CORVANE_WAVEFRONT_AVX512)
        return Copied<Doubles>(op(Copied<__m512d>(a), Copied<__m512d>(b)));
#endif
    }
}

// std::max(value, low) and std::min(value, high), lane by lane: the same comparisons, so the
// same values, zeros' signs included (as the unit's own maximum and minimum compare: the first
// operand where it is greater, or less, else the second).
template <class Doubles>
[[gnu::always_inline]] inline Doubles AtLeast(const Doubles& value, const Doubles& low) {
    return Whole(low, value, [](auto a, auto b) {
        if constexpr (sizeof a == 32) {
            return _mm256_max_pd(a, b);
        } else {
#if defined(CORVANE_WAVEFRONT_AVX512)
            return _mm512_max_pd(a, b);
#endif
        }
    });
}
template <class Doubles>
[[gnu::always_inline]] inline Doubles AtMost(const Doubles& value, const Doubles& high) {
    return Whole(high, value, [](auto a, auto b) {
        if constexpr (sizeof a == 32) {
            return _mm256_min_pd(a, b);
        } else {
#if defined(CORVANE_WAVEFRONT_AVX512)
            return _mm512_min_pd(a, b);
#endif
        }
    });
}

// Each lane toward zero, to a whole number.
template <class Doubles>
[[gnu::always_inline]] inline Doubles Truncated(const Doubles& value) {
    constexpr int TowardZero = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
    return Whole(value, value, [](auto a, auto) {
        if constexpr (sizeof a == 32) {
            return _mm256_round_pd(a, TowardZero);
        } else {
#if defined(CORVANE_WAVEFRONT_AVX512)
            return _mm512_roundscale_pd(a, TowardZero);
#endif
        }
    });
}

// What the filters write to and what never changes over the block. Filter s is lane s.
template <int Length>
struct SeriesFilters {
    FilterWeights weights[Length];
    SignalLevel cutoff[Length], resonance[Length];
    SignalLevel* out[Length];
};

// The filters' registers over the block, a lane each. Lanes beyond the last filter hold a
// filter of zero weights and zero state, whose z is 0 whatever it hears and whose levels go
// nowhere. Nothing takes this one's address, so that it stays in vector registers.
//
// The inputs a filter has heard are levels, whole numbers, so they are kept as such and
// summed as such, exactly, as FilterEstimate's double additions of them are exact too.
template <int Length>
struct Wavefront {
    static constexpr int Lanes = Length <= 4 ? 4 : 8;
    using V = Vectors<Lanes>;
    typename V::Ints x1, x2;                    // the inputs heard one and two samples back
    typename V::Ints level;                     // each filter's latest output level …
    typename V::Doubles levelWide;              // … and as a double
    typename V::Doubles y1, y2;                 // the past outputs, limited
    typename V::Doubles y0;                     // the latest output before the limit
    typename V::Doubles input, pastY1, pastY2;  // the weights, as FilterWeights has them
};

// One round's values for the rare round where some filter's z lies within AnyStateErrorBound
// of a float's rounding boundary, or its level straight from z is not the level of its float.
template <int Length>
struct Unsettled {
    using V = typename Wavefront<Length>::V;
    typename V::Ints x0, x1, x2, levels;
    typename V::Doubles y1, y2, z, y0, limited;
};

// Each filter's y0 as FilterOutputFrom makes it (its own bound or the extended formula
// deciding; float(z) again for those the quick bound settled), its limited value and its
// level, as FilterTickOn has them.
template <int Length>
[[gnu::cold, gnu::noinline]] void SettleEachFilter(const SeriesFilters<Length>& filters,
                                                   Unsettled<Length>& u) {
    CountPath(DataPath::SeriesSettled);
    for (int s = 0; s < Length; ++s) {
        const float y =
            FilterOutputFrom(u.z[s], u.x0[s], u.x1[s], u.x2[s], u.y1[s], u.y2[s],
                             filters.weights[s], filters.cutoff[s], filters.resonance[s]);
        const float kept = LimitFilterValueBranchless(y);
        u.y0[s] = y;
        u.limited[s] = kept;
        u.levels[s] = ClampSignal(static_cast<std::int32_t>(kept));
    }
}

// Round j: filter 0 hears `first`, its audio at sample j. Where EveryFilterTicks, every filter
// has a sample in this round; else only those with 0 ≤ j − s < n, the others keep their state.
template <int Length, bool EveryFilterTicks>
[[gnu::always_inline]] inline void Round(Wavefront<Length>& f, const SeriesFilters<Length>& filters,
                                         SignalLevel first, int j, int n) {
    using V = typename Wavefront<Length>::V;
    using Doubles = typename V::Doubles;
    using Floats = typename V::Floats;
    using Ints = typename V::Ints;
    const Ints x0 = V::Heard(first, f.level);
    // The sum of the past two is there before the level of the filter before arrives.
    const Doubles heard =
        V::Heard(static_cast<double>(first), f.levelWide) + Widen<Doubles>((f.x1 + f.x1) + f.x2);
    // FilterEstimateLateWeights' order, which keeps what the next filter hears two steps
    // from z.
    const Doubles z = f.input * heard - (f.pastY2 * f.y2 + f.pastY1 * f.y1);
    // RoundToOneFloat, every filter at once: the same floats compared bit for bit.
    const Floats low = __builtin_convertvector(z - AnyStateErrorBound, Floats);
    const Floats high = __builtin_convertvector(z + AnyStateErrorBound, Floats);
    const Ints apart = Copied<Ints>(low) != Copied<Ints>(high);
    Doubles y0 = Widen<Doubles>(__builtin_convertvector(z, Floats));
    const Doubles storedLow = Doubles{} - 120000.0, storedHigh = Doubles{} + 120000.0;
    Doubles limited = AtMost(AtLeast(y0, storedLow), storedHigh);
    // The level straight from z keeps the next filter off y0's conversions; where it is not
    // the level of y0 (z within a float's rounding of a whole number), SettleEachFilter gives
    // y0's. ClampSignal of a truncation is the truncation of the clamped value, the limits
    // being whole numbers; and y0's level is its limited value's, the stored limit lying
    // beyond the signal's.
    const Doubles signalLow = Doubles{} - FullScale, signalHigh = Doubles{} + FullScale;
    const Doubles quick = AtMost(AtLeast(z, signalLow), signalHigh);
    Ints levels = __builtin_convertvector(quick, Ints);
    Doubles levelsWide = Truncated(quick);
    const Ints exact = __builtin_convertvector(AtMost(AtLeast(y0, signalLow), signalHigh), Ints);
    if (AnyLane(apart | (levels != exact))) [[unlikely]] {
        Unsettled<Length> u{x0, f.x1, f.x2, levels, f.y1, f.y2, z, y0, limited};
        SettleEachFilter(filters, u);
        y0 = u.y0;
        limited = u.limited;
        levels = u.levels;
        levelsWide = Widen<Doubles>(levels);
    }

    if constexpr (EveryFilterTicks) {
        f.x2 = f.x1;
        f.x1 = x0;
        f.y2 = f.y1;
        f.y1 = limited;
    } else {
        const Ints t = j - V::LaneNumbers;
        const Ints ticks = (t >= 0) & (t < n);
        const auto ticksWide = __builtin_convertvector(ticks, typename V::Longs);
        f.x2 = ticks != 0 ? f.x1 : f.x2;
        f.x1 = ticks != 0 ? x0 : f.x1;
        f.y2 = ticksWide != 0 ? f.y1 : f.y2;
        f.y1 = ticksWide != 0 ? limited : f.y1;
        f.y0 = ticksWide != 0 ? y0 : f.y0;
    }
    f.level = levels;
    f.levelWide = levelsWide;
    const auto shorts = __builtin_convertvector(levels, typename V::Shorts);
    for (int s = 0; s < Length; ++s) {
        const int t = j - s;
        if (EveryFilterTicks || (t >= 0 && t < n)) filters.out[s][t] = shorts[s];
    }
}

template <int Length>
void RunWavefront(SignalBus& bus, const int* members, int n) {
    BlockPlan& plan = bus.Blocks;
    SeriesFilters<Length> filters;
    // Lane by lane in arrays first: a vector written lane by lane at a varying lane would have
    // to stay in memory throughout.
    constexpr int Lanes = Wavefront<Length>::Lanes;
    std::array<std::int32_t, Lanes> x1{}, x2{};
    std::array<double, Lanes> y1{}, y2{}, y0{}, input{}, pastY1{}, pastY2{};
    for (int s = 0; s < Length; ++s) {
        const BlockIo io = IoAtBlockStart(plan, members[s]);
        filters.cutoff[s] = FilterCutoff(io.In(1), io.In(2), io.In(3));
        filters.resonance[s] = FilterResonance(io.In(4));
        const FilterWeights w = WeighFilter(filters.cutoff[s], filters.resonance[s]);
        filters.weights[s] = w;
        filters.out[s] = io.main;
        input[s] = w.input;
        pastY1[s] = w.y1;
        pastY2[s] = w.y2;
        const FilterRegisters r(bus.States[members[s]].filter);
        x1[s] = static_cast<std::int32_t>(r.x1);
        x2[s] = static_cast<std::int32_t>(r.x2);
        y1[s] = r.y1;
        y2[s] = r.y2;
        y0[s] = r.y0;
    }
    using V = typename Wavefront<Length>::V;
    using Ints = typename V::Ints;
    using Doubles = typename V::Doubles;
    Wavefront<Length> f{Copied<Ints>(x1),
                        Copied<Ints>(x2),
                        Ints{},
                        Doubles{},
                        Copied<Doubles>(y1),
                        Copied<Doubles>(y2),
                        Copied<Doubles>(y0),
                        Copied<Doubles>(input),
                        Copied<Doubles>(pastY1),
                        Copied<Doubles>(pastY2)};
    // The first filter's audio may be its own output, written as the rounds go. Every
    // filter's last tick falls in a round where not every filter ticks, and only those rounds
    // keep y0, which is needed only at the block's end.
    const SignalLevel* audio = plan.inputBase[members[0]][0];
    const int rounds = n + Length - 1;
    int j = 0;
    for (; j < std::min(Length - 1, rounds); ++j)
        Round<Length, false>(f, filters, j < n ? audio[j] : 0, j, n);
    for (; j < n - 1; ++j) Round<Length, true>(f, filters, audio[j], j, n);
    for (; j < rounds; ++j) Round<Length, false>(f, filters, j < n ? audio[j] : 0, j, n);
    x1 = Copied<decltype(x1)>(f.x1);
    x2 = Copied<decltype(x2)>(f.x2);
    y1 = Copied<decltype(y1)>(f.y1);
    y2 = Copied<decltype(y2)>(f.y2);
    y0 = Copied<decltype(y0)>(f.y0);
    for (int s = 0; s < Length; ++s) {
        FilterRegisters r;
        r.x1 = x1[s];
        r.x2 = x2[s];
        r.y1 = y1[s];
        r.y2 = y2[s];
        r.y0 = static_cast<float>(y0[s]);
        bus.States[members[s]].filter = r.Stored();
    }
}
