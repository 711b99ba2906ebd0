/* Empty unless a case asks for a warning (see warning_as_error_test.cmake). */
#ifdef CONTRACT_WARNING
int contract_warning(void) {
  int unused;
  return 0;
}
#endif
