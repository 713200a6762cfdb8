# The fuzz targets and what each links; shared by the fuzz build and the corpus replay tests.
set(CORVANE_FUZZ_TARGETS description project_file settings numbers)
set(CORVANE_FUZZ_LIBS_description corvane_engine)
set(CORVANE_FUZZ_LIBS_project_file corvane_model)
set(CORVANE_FUZZ_LIBS_settings corvane_model)
set(CORVANE_FUZZ_LIBS_numbers corvane_model)
