# Compiler settings that keep every sample file bit-exact, whatever the optimisation level or
# the compiler: no fused multiply-add (which skips the rounding of the product) and no
# fast-math (which reorders and drops roundings the filter's arithmetic depends on).
# Included by the main build and by the fuzz project, so that both compile the engine alike.
add_compile_options(-ffp-contract=off -fno-fast-math)
