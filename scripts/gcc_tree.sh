# The one GCC build folder of the scripts: the test script tests it, the demo builds its programs
# there, and the README's commands use them from there. Sourced by scripts/test.sh and
# scripts/demo.sh from the top of the repository.
gcc_tree="build/gcc"
gcc_settings=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++
  -DHAKE_BOUNDS_CHECK=ON -DHAKE_BENCHMARKS=ON -DHAKE_WERROR=ON)
# Every program the README names.
gcc_programs=(new-hakecast hakecast hakecast-check hakecast-report hakecast-search hakecast-options)
